// A private Slurm cluster of one node, this machine, for the tests of --slurm: munged,
// slurmctld and slurmd with their sockets, ports, state and logs in a temporary folder,
// reached over loopback only. Clients find it through SLURM_CONF (env()).
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/free_port.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace test_support {

// Builds a whole cluster in the constructor: it checks for the programs and for root, makes a
// munge key, starts munged, writes slurm.conf, starts the daemons and waits until the node reports
// idle. A step that fails leaves its reason in why_ and returns early instead of throwing, so a
// test has to look at why_not() before it uses env(). The destructor runs in either case and stops
// whatever left a pid file. All paths lie in dir_, which has to outlive the daemons.
class SlurmCluster {
 public:
  explicit SlurmCluster(int cpus = 4) {
    for (const char* p : {"/usr/sbin/munged", "/usr/sbin/slurmctld", "/usr/sbin/slurmd",
                          "/usr/bin/salloc", "/usr/bin/srun", "/usr/bin/sinfo"}) {
      if (!std::filesystem::exists(p)) {
        why_ = std::string("no ") + p + " (Debian's slurm-wlm and munge)";
        return;
      }
    }
    // slurmd starts the jobs' steps as their users; only root may.
    if (geteuid() != 0) {
      why_ = "slurmd needs root";
      return;
    }
    // The daemons and the client commands authenticate through munged with this key, made afresh
    // for each cluster. It takes 1024 random bytes, one draw per byte with the low bits kept, and
    // is then made readable by its owner alone.
    std::string key(1024, '\0');
    std::random_device random;
    for (char& c : key) c = static_cast<char>(random());
    WriteAll(dir_.File("munge.key"), key);
    chmod(dir_.File("munge.key").c_str(), 0600);
    const ProgramResult m = RunProgram(
        "/usr/sbin/munged",
        {"--force", "--socket=" + dir_.File("munge.socket"), "--key-file=" + dir_.File("munge.key"),
         "--log-file=" + dir_.File("munged.log"), "--pid-file=" + dir_.File("munged.pid"),
         "--seed-file=" + dir_.File("munged.seed")},
        dir_.File(""));
    // munged puts itself in the background, so RunProgram returns once the starting process ends,
    // and status 0 means that the daemon was launched.
    if (m.status != 0) {
      why_ = "munged did not start: " + m.err;
      return;
    }
    // The buffer is zeroed and its last byte is held back, so the name is terminated even if
    // gethostname cuts it.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::string node = host;
    // The node goes by its short host name: "node1.lan" becomes "node1", and a name without a dot
    // stays whole because find then returns npos.
    node = node.substr(0, node.find('.'));
    std::filesystem::create_directory(dir_.File("state"));
    std::filesystem::create_directory(dir_.File("spool"));
    // The settings below append file names straight to d, so it must end in a separator; joining
    // an empty name to the folder's path gives that.
    const std::string d = dir_.File("");
    WriteAll(dir_.File("slurm.conf"),
             "ClusterName=loopback\nSlurmctldHost=" + node + "(127.0.0.1)\nSlurmctldPort=" +
                 std::to_string(FreePort()) + "\nSlurmdPort=" + std::to_string(FreePort()) +
                 "\nSlurmUser=root\nAuthType=auth/munge\nAuthInfo=socket=" + d +
                 "munge.socket\nCredType=cred/munge\nStateSaveLocation=" + d +
                 "state\nSlurmdSpoolDir=" + d + "spool\nSlurmctldPidFile=" + d +
                 "slurmctld.pid\nSlurmdPidFile=" + d + "slurmd.pid\nSlurmctldLogFile=" + d +
                 "slurmctld.log\nSlurmdLogFile=" + d +
                 "slurmd.log\nProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
                 "MpiDefault=none\nSchedulerType=sched/builtin\nSelectType=select/cons_tres\n"
                 "SelectTypeParameters=CR_CPU\nJobAcctGatherType=jobacct_gather/none\n"
                 "AccountingStorageType=accounting_storage/none\nReturnToService=2\n"
                 "NodeName=" +
                 node + " NodeAddr=127.0.0.1 CPUs=" + std::to_string(cpus) +
                 " State=UNKNOWN\nPartitionName=local Nodes=ALL Default=YES "
                 "MaxTime=INFINITE State=UP\n");
    // The controller comes first, as slurmd registers with it. Both read the same slurm.conf, so
    // the ports and the munge socket agree.
    for (const char* daemon : {"/usr/sbin/slurmctld", "/usr/sbin/slurmd"}) {
      std::vector<std::string> args = {"-f", dir_.File("slurm.conf")};
      if (std::string(daemon).ends_with("slurmctld")) args.push_back("-i");
      const ProgramResult r = RunProgram(daemon, args, d);
      if (r.status != 0) {
        // The controller's log is added whichever of the two daemons failed.
        why_ = std::string(daemon) + " did not start: " + r.err + Log("slurmctld.log");
        return;
      }
    }
    // Started daemons do not yet make a usable node, so sinfo is asked up to 300 times with 100 ms
    // between, which is 30 s of waiting plus the runs themselves. RunProgram takes no environment
    // entries, hence the detour through /usr/bin/env.
    for (int i = 0; i < 300; ++i) {
      const ProgramResult r =
          RunProgram("/usr/bin/env", {env(), "/usr/bin/sinfo", "-h", "-o", "%t"}, d);
      // The match is exact: a state with a suffix, such as "idle*" for a node that does not
      // respond, keeps the loop going.
      if (r.status == 0 && r.out == "idle\n") return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    why_ = "the node did not come up: " + Log("slurmctld.log") + Log("slurmd.log");
  }
  // Stops the daemons in the reverse of their start, so that munged outlasts the two that
  // authenticate through it. A daemon that was not started has no pid file, reads as empty text
  // and is skipped. The daemons have detached and are not children to wait for, so signal 0 probes
  // for them, up to 100 times 50 ms, or 5 s each.
  ~SlurmCluster() {
    for (const char* pid_file : {"slurmd.pid", "slurmctld.pid", "munged.pid"}) {
      const std::string text = ReadAll(dir_.File(pid_file));
      if (text.empty()) continue;
      const pid_t pid = std::stoi(text);
      kill(pid, SIGTERM);
      // Gone before its folder is removed.
      for (int i = 0; i < 100 && kill(pid, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  SlurmCluster(const SlurmCluster&) = delete;
  SlurmCluster& operator=(const SlurmCluster&) = delete;

  const std::string& why_not() const { return why_; }
  // The environment entry by which salloc, srun and sinfo find the cluster.
  std::string env() const { return "SLURM_CONF=" + dir_.File("slurm.conf"); }
  std::string Log(const std::string& name) const { return ReadAll(dir_.File(name)); }

 private:
  static int FreePort() { return FreeLoopbackPort(); }

  // Destroyed after the destructor's body has run, so the pid files can still be read there.
  TempDir dir_;
  // Empty exactly when the constructor saw the node idle.
  std::string why_;
};

}  // namespace test_support

namespace extract::testing {
using test_support::SlurmCluster;
}  // namespace extract::testing
