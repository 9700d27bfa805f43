// A private ssh server on a loopback port for the tests of remote runs: "batchhost" and
// "batchhost2" in its ssh_config both log in to this machine.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/free_port.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace test_support {

// A private ssh server on a loopback port, with its own host key and one authorized key.
class SshServer {
 public:
  // Returns normally whatever happens: why_ stays empty only after a real login has succeeded, and
  // otherwise holds the reason, with sshd's log where there is one.
  SshServer() {
    if (!std::filesystem::exists("/usr/sbin/sshd")) {
      why_ = "no /usr/sbin/sshd";
      return;
    }
    // sshd started by root refuses to run without its privilege separation folder. It lies outside
    // dir_ and stays after the test.
    if (geteuid() == 0 && !std::filesystem::exists("/run/sshd"))
      std::filesystem::create_directory("/run/sshd");
    // Makes two key pairs, one for the server and one for the login, both with an empty passphrase
    // so that nothing prompts. Each run also writes the public half as name.pub.
    for (const char* key : {"host", "user"}) {
      if (RunProgram("/usr/bin/ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", dir_.File(key)},
                     dir_.File(""))
              .status != 0) {
        why_ = "ssh-keygen failed";
        return;
      }
    }
    // The user key is the one key the server accepts.
    std::filesystem::copy_file(dir_.File("user.pub"), dir_.File("authorized_keys"));
    // Chosen before the two configurations are written, since both must name the same port.
    port_ = FreePort();
    const std::string user = getenv("USER") != nullptr ? getenv("USER") : "root";
    // StrictModes is off because the key file lies in a temporary folder, whose owner and modes
    // sshd might otherwise reject. The raised limits leave room for many connections at once.
    WriteAll(dir_.File("sshd_config"),
             "Port " + std::to_string(port_) + "\nListenAddress 127.0.0.1\nHostKey " +
                 dir_.File("host") + "\nAuthorizedKeysFile " + dir_.File("authorized_keys") +
                 "\nPidFile " + dir_.File("sshd.pid") +
                 "\nPasswordAuthentication no\nKbdInteractiveAuthentication no\nUsePAM no\n"
                 "StrictModes no\nPermitRootLogin prohibit-password\nMaxStartups 100\n"
                 "MaxSessions 100\n");
    // The host key is new for each server, so the client neither checks nor remembers it.
    // BatchMode makes a login that would need a prompt fail instead of hanging.
    WriteAll(dir_.File("ssh_config"),
             "Host batchhost batchhost2\n  HostName 127.0.0.1\n  Port " + std::to_string(port_) +
                 "\n  User " + user + "\n  IdentityFile " + dir_.File("user") +
                 "\n  IdentitiesOnly yes\n  StrictHostKeyChecking no\n"
                 "  UserKnownHostsFile /dev/null\n  LogLevel ERROR\n  BatchMode yes\n");
    const ProgramResult s =
        RunProgram("/usr/sbin/sshd", {"-f", dir_.File("sshd_config"), "-E", dir_.File("sshd.log")},
                   dir_.File(""));
    if (s.status != 0) {
      why_ = "sshd did not start: " + s.err + ReadAll(dir_.File("sshd.log"));
      return;
    }
    // sshd detaches, so its status 0 does not prove that a login works. Running "true" over ssh
    // tests port, keys and user together, at most 50 times with 100 ms between.
    for (int i = 0; i < 50; ++i) {
      if (RunProgram("/usr/bin/ssh", {"-F", dir_.File("ssh_config"), "batchhost", "true"},
                     dir_.File(""))
              .status == 0)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    why_ = "no ssh login: " + ReadAll(dir_.File("sshd.log"));
  }
  // Without a pid file the text is empty and there is nothing to stop. The file is read here,
  // before dir_ is destroyed.
  ~SshServer() {
    const std::string pid = ReadAll(dir_.File("sshd.pid"));
    if (!pid.empty()) kill(std::stoi(pid), SIGTERM);
  }
  SshServer(const SshServer&) = delete;
  SshServer& operator=(const SshServer&) = delete;

  const std::string& why_not() const { return why_; }
  // The prefix of a command line: the host and the remote command follow it, and the file supplies
  // port, user and key.
  std::string ssh_command() const { return "ssh -F " + dir_.File("ssh_config"); }

 private:
  static int FreePort() { return FreeLoopbackPort(); }

  TempDir dir_;
  int port_ = 0;
  std::string why_;
};

}  // namespace test_support

namespace extract::testing {
using test_support::SshServer;
}  // namespace extract::testing
