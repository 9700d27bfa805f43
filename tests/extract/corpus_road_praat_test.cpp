// The corpus road of scripts/conturon-batch: a folder of recordings of several kinds with
// TextGrids, through Praat's F0, tierconv, the refined extraction, pacconv and the
// editor's figures, on this machine, over ssh, after an interrupt and through srun.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/program_runner.h"
#include "support/slurm_cluster.h"
#include "support/ssh_server.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

namespace fs = std::filesystem;
using testing::ConturonPath;
using ::testing::HasSubstr;
using testing::ProgramResult;
using testing::ReadText;
using testing::RunProgram;
using testing::SlurmCluster;
using testing::SshServer;
using testing::TempDir;
using testing::WriteText;

const std::string kScripts = std::string(PROJECT_SOURCE_DIR) + "/scripts";
const std::string kBatch = kScripts + "/conturon-batch";
const std::string kBuild = BUILD_ROOT_DIR;

// 20 espeak-ng utterances, each turned by sox into another kind of recording (some in a
// subfolder), a TextGrid with the tiers "phones" (a point tier), "syllables" and "words"
// beside each (long text for even numbers, short text for odd ones), and a recording
// that is no sound at all.
const char* kMakeCorpus = R"(
import os, subprocess, sys
top = sys.argv[1]
kinds = [["-b", "16"], ["-b", "8", "-e", "unsigned"], ["-b", "24", "-r", "22050"],
         ["-b", "32", "-e", "floating-point"], ["-e", "a-law"], ["-r", "44100", "-b", "16"]]
words = ["Where", "were", "you", "a", "year", "ago", "today"]
for i in range(20):
    folder = top if i % 3 else os.path.join(top, "sub")
    os.makedirs(folder, exist_ok=True)
    raw = os.path.join(top, "raw.wav")
    text = " ".join(words[(i + k) % len(words)] for k in range(4 + i % 3))
    subprocess.run(["espeak-ng", "-p", str(30 + 3 * i), "-w", raw, text], check=True)
    name = os.path.join(folder, f"take{i:02d}")
    out = name + (".flac" if i % 4 == 3 else ".wav")
    opts = ["-b", "16"] if out.endswith(".flac") else kinds[i % len(kinds)]
    subprocess.run(["sox", "-D", raw, "-c", "1"] + opts + [out], check=True)
    dur = float(subprocess.run(["soxi", "-D", out], capture_output=True, text=True).stdout)
    os.unlink(raw)
    marks = [0.0, 0.2, dur * 0.5, dur - 0.2, dur]
    labels = ["", "first" if i % 2 else "eerste", "second", ""]
    def tier(n, cls, name, body, size):
        return (f'    item [{n}]:\n        class = "{cls}"\n        name = "{name}"\n'
                f'        xmin = 0\n        xmax = {dur}\n' + body)
    ivs = "".join(f'        intervals [{k + 1}]:\n            xmin = {marks[k]}\n'
                  f'            xmax = {marks[k + 1]}\n            text = "{labels[k]}"\n'
                  for k in range(4))
    syl = "".join(f'        intervals [{k + 1}]:\n            xmin = {k * dur / 2}\n'
                  f'            xmax = {(k + 1) * dur / 2}\n            text = "s{k}"\n'
                  for k in range(2))
    if i % 2 == 0:
        with open(name + ".TextGrid", "w") as f:
            f.write('File type = "ooTextFile"\nObject class = "TextGrid"\n\nxmin = 0\n'
                    f'xmax = {dur}\ntiers? <exists>\nsize = 3\nitem []:\n'
                    + tier(1, "TextTier", "phones", "        points: size = 0\n", 0)
                    + tier(2, "IntervalTier", "syllables", "        intervals: size = 2\n" + syl, 2)
                    + tier(3, "IntervalTier", "words", "        intervals: size = 4\n" + ivs, 4))
    else:
        # The short text form, as Praat's "Save as short text file" writes it.
        g = lambda x: f"{x:.15g}"
        short = ['"IntervalTier"', '"syllables"', "0", g(dur), "2"]
        for k in range(2):
            short += [g(k * dur / 2), g((k + 1) * dur / 2), f'"s{k}"']
        short += ['"IntervalTier"', '"words"', "0", g(dur), "4"]
        for k in range(4):
            short += [g(marks[k]), g(marks[k + 1]), f'"{labels[k]}"']
        with open(name + ".TextGrid", "w") as f:
            f.write("\n".join(['File type = "ooTextFile"', 'Object class = "TextGrid"', "",
                               "0", g(dur), "<exists>", "3", '"TextTier"', '"phones"', "0",
                               g(dur), "0"] + short) + "\n")
with open(os.path.join(top, "broken.wav"), "wb") as f:
    f.write(b"RIFF\x10\x00\x00\x00WAVEnot a recording")
)";

// The editor's pitch settings, as a user would type them into a Praat script.
const char* kPitchScript =
    "form Pitch\n  sentence Sound_file\n  sentence Pitch_file\nendform\n"
    "Read from file: sound_file$\nTo Pitch: 0.01, 80, 400\nSmooth: 10\n"
    "Save as text file: pitch_file$\n";

// The per-file results the road leaves, as compared with the runs by hand.
const std::vector<std::string> kResults = {
    ".Pitch", ".f0_ascii",          ".lab",          ".PAC",
    ".4.txt", ".commands.TextGrid", ".commands.tsv", ".model.PitchTier",
    ".png",   ".interpolation.txt"};

struct Corpus {
  TempDir top;
  std::string folder = top.File("corpus");
  std::vector<std::string> recordings;  // relative to folder, sorted

  bool Make() {
    fs::create_directory(folder);
    if (RunProgram("/usr/bin/python3", {"-c", kMakeCorpus, folder}, folder).status != 0)
      return false;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      const std::string ext = e.path().extension();
      if (ext == ".wav" || ext == ".flac")
        recordings.push_back(fs::relative(e.path(), folder).string());
    }
    std::sort(recordings.begin(), recordings.end());
    return recordings.size() == 21;
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string WithoutExtension(const std::string& path) {
  return path.substr(0, path.size() - fs::path(path).extension().string().size());
}

ProgramResult RunBatch(const std::vector<std::string>& args, const std::string& cwd,
                       const std::vector<std::string>& env = {}) {
  std::vector<std::string> all = env;
  all.insert(all.end(), {"python3", kBatch, "--conturon", ConturonPath()});
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/env", all, cwd);
}

// The road of one recording by hand, in a folder of its own: the files it leaves.
std::map<std::string, std::string> ByHand(const std::string& recording) {
  TempDir d;
  const std::string name = fs::path(recording).filename();
  const std::string stem = fs::path(recording).stem();
  fs::copy_file(recording, d.File(name));
  fs::copy_file(WithoutExtension(recording) + ".TextGrid", d.File(stem + ".TextGrid"));
  fs::copy_file(kBuild + "/extract/accent1Hz.fir", d.File("accent1Hz.fir"));
  WriteText(d.File("pitch.praat"), kPitchScript);
  const std::string cwd = d.path().string();
  const std::vector<std::vector<std::string>> steps = {
      {"/usr/bin/praat", "--no-pref-files", "--run", "pitch.praat", name, stem + ".Pitch"},
      {kBuild + "/wav2f0/wav2f0", stem + ".Pitch", stem + ".f0_ascii"},
      {kBuild + "/tierconv/tierconv", stem + ".TextGrid", "2"},  // "words": 2nd interval tier
      {ConturonPath(), "--refined", stem + ".f0_ascii", "0", "4", "0.0001", "auto", "2", "lab"},
      {kBuild + "/pacconv/pacconv", "--textgrid", "--tsv", "--pitchtier", "--labels", stem + ".lab",
       stem + ".PAC"},
      {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", kBuild + "/editor/view/Pitchwright", name,
       "--pac", stem + ".PAC", "--figure", stem + ".png"}};
  for (const auto& step : steps) {
    const ProgramResult r = RunProgram(step, cwd);
    EXPECT_EQ(r.status, step[0].find("tierconv") != std::string::npos ? 1 : 0)
        << step[0] << r.out << r.err;
  }
  std::map<std::string, std::string> files;
  for (const std::string& suffix : kResults) {
    files[suffix] =
        ReadText(d.File(suffix == ".interpolation.txt" ? "interpolation.txt" : stem + suffix));
  }
  return files;
}

// The road by hand without Praat's F0: wav2f0 tracks a recording (or converts a
// PitchTier), and with stimuli pwresynth resynthesises the recording with its PAC file.
std::map<std::string, std::string> ByHandBuiltin(const std::string& input, bool resynth) {
  TempDir d;
  const std::string name = fs::path(input).filename();
  const std::string stem = fs::path(input).stem();
  const bool tier = fs::path(input).extension() == ".PitchTier";
  fs::copy_file(input, d.File(name));
  fs::copy_file(WithoutExtension(input) + ".TextGrid", d.File(stem + ".TextGrid"));
  fs::copy_file(kBuild + "/extract/accent1Hz.fir", d.File("accent1Hz.fir"));
  const std::string cwd = d.path().string();
  std::vector<std::vector<std::string>> steps = {
      tier ? std::vector<std::string>{kBuild + "/wav2f0/wav2f0", name, stem + ".f0_ascii"}
           : std::vector<std::string>{kBuild + "/wav2f0/wav2f0", "--min-f0", "80", "--max-f0",
                                      "400", name, stem + ".f0_ascii"},
      {kBuild + "/tierconv/tierconv", stem + ".TextGrid", "2"},
      {ConturonPath(), "--refined", stem + ".f0_ascii", "0", "4", "0.0001", "auto", "2", "lab"},
      {kBuild + "/pacconv/pacconv", "--textgrid", "--tsv", "--pitchtier", "--labels", stem + ".lab",
       stem + ".PAC"}};
  if (resynth)
    steps.push_back(
        {kBuild + "/editor/tools/pwresynth", name, stem + ".PAC", stem + ".resynth.wav"});
  for (const auto& step : steps) {
    const ProgramResult r = RunProgram(step, cwd);
    EXPECT_EQ(r.status, step[0].find("tierconv") != std::string::npos ? 1 : 0)
        << step[0] << r.out << r.err;
  }
  std::map<std::string, std::string> files;
  for (const std::string suffix :
       {".f0_ascii", ".lab", ".PAC", ".4.txt", ".commands.TextGrid", ".commands.tsv",
        ".model.PitchTier", ".interpolation.txt", ".resynth.wav"}) {
    if (suffix == ".resynth.wav" && !resynth) continue;
    files[suffix] =
        ReadText(d.File(suffix == ".interpolation.txt" ? "interpolation.txt" : stem + suffix));
  }
  return files;
}

// Every file under folder (relative name -> content), but the run times of files.tsv and
// the console output.
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    // The console output names the paths of the run's own folders.
    const std::string name = e.path().filename();
    if (!e.is_regular_file() || name == "files.tsv" || name.ends_with(".console.txt")) continue;
    files[fs::relative(e.path(), folder).string()] = ReadText(e.path().string());
  }
  return files;
}

// Columns of a TSV table by their header names, one map per row.
std::vector<std::map<std::string, std::string>> Table(const std::string& path) {
  std::vector<std::map<std::string, std::string>> rows;
  const std::vector<std::string> lines = Lines(ReadText(path));
  if (lines.empty()) return rows;
  auto split = [](const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '\t')) cells.push_back(cell);
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    return cells;
  };
  const std::vector<std::string> names = split(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = split(lines[i]);
    std::map<std::string, std::string> row;
    for (std::size_t c = 0; c < names.size() && c < cells.size(); ++c) row[names[c]] = cells[c];
    rows.push_back(row);
  }
  return rows;
}

const std::vector<std::string> kRoad = {"--out", "out", "--tier", "words", "--figures", "png"};

class CorpusRoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    corpus_ = new Corpus;
    if (!corpus_->Make()) return;
    std::vector<std::string> args = kRoad;
    args.push_back("corpus");
    first_ = new ProgramResult(RunBatch(args, corpus_->top.path().string()));
  }
  static void TearDownTestSuite() {
    delete first_;
    delete corpus_;
  }
  void SetUp() override {
    // The road makes figures with the editor, which builds without Qt (the sanitizer
    // build) lack.
    if (!fs::exists(kBuild + "/editor/view/Pitchwright")) GTEST_SKIP() << "the editor is not built";
    if (first_ == nullptr) GTEST_SKIP() << "the corpus could not be made (espeak-ng, sox)";
  }
  static std::string Out() { return corpus_->top.File("out"); }

  static Corpus* corpus_;
  static ProgramResult* first_;
};
Corpus* CorpusRoad::corpus_ = nullptr;
ProgramResult* CorpusRoad::first_ = nullptr;

// One machine: every result equals the road by hand; the broken recording is a failed
// row of the tables and leaves no commands.
TEST_F(CorpusRoad, OneMachineLeavesWhatTheProgramsLeaveByHand) {
  EXPECT_EQ(first_->status, 1) << first_->out << first_->err;
  EXPECT_THAT(first_->out, HasSubstr("21 files: 20 done, 0 skipped, 1 failed\n"));
  const std::string out = Out();
  std::size_t commands = 0;
  for (const std::string& rec : corpus_->recordings) {
    SCOPED_TRACE(rec);
    const std::string base = out + "/" + WithoutExtension(rec);
    if (rec == "broken.wav") {
      EXPECT_FALSE(fs::exists(base + ".PAC"));
      EXPECT_TRUE(fs::exists(base + ".console.txt"));
      continue;
    }
    const auto hand = ByHand(corpus_->folder + "/" + rec);
    for (const auto& [suffix, text] : hand) {
      EXPECT_FALSE(text.empty()) << suffix;
      EXPECT_EQ(ReadText(base + suffix), text) << suffix;
    }
    commands += Lines(hand.at(".commands.tsv")).size() - 1;
  }
  // The input tree stays as it was: TextGrids and recordings only.
  for (const auto& e : fs::recursive_directory_iterator(corpus_->folder)) {
    const std::string ext = e.path().extension();
    if (e.is_regular_file()) {
      EXPECT_TRUE(ext == ".wav" || ext == ".flac" || ext == ".TextGrid") << e.path();
    }
  }

  const auto files = Table(out + "/files.tsv");
  ASSERT_EQ(files.size(), 21u);
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& row = files[i];
    EXPECT_EQ(row.at("file"), "corpus/" + corpus_->recordings[i]);
    const std::string base = out + "/" + WithoutExtension(corpus_->recordings[i]);
    if (corpus_->recordings[i] == "broken.wav") {
      EXPECT_EQ(row.at("status"), "failed");
      EXPECT_EQ(row.at("step"), "f0");
      EXPECT_NE(row.at("exit_status"), "0");
      EXPECT_FALSE(row.at("message").empty());
      continue;
    }
    EXPECT_EQ(row.at("status"), "done");
    EXPECT_EQ(row.at("phrases"), Lines(ReadText(base + ".PAC"))[7]);
    EXPECT_EQ(row.at("accents"), Lines(ReadText(base + ".PAC"))[8]);
    EXPECT_GT(std::stod(row.at("duration_s")), 0.5);
    EXPECT_GT(std::stod(row.at("fit_st")), 0.0);
  }
  // One row per command, with the file and the word its time falls in.
  const auto rows = Table(out + "/commands.tsv");
  EXPECT_EQ(rows.size(), commands);
  std::map<std::string, int> labelled;
  for (const auto& row : rows) {
    EXPECT_THAT(row.at("file"), ::testing::StartsWith("corpus/"));
    EXPECT_THAT(row.at("kind"), ::testing::AnyOf("phrase", "accent"));
    ++labelled[row.at("label")];
  }
  EXPECT_GT(labelled["second"], 0);
  EXPECT_GT(labelled["first"] + labelled["eerste"], 0);
  EXPECT_EQ(Lines(ReadText(out + "/syllables.tsv"))[0].rfind("file\tlabel\t", 0), 0u);
  EXPECT_GT(Lines(ReadText(out + "/syllables.tsv")).size(), 20u);
}

// Two machines over ssh (the recordings travel, the results come back; figures are made
// here): the same results as on one machine.
TEST_F(CorpusRoad, TwoMachinesOverSshGiveTheSameResults) {
  SshServer server;
  if (!server.why_not().empty()) GTEST_SKIP() << server.why_not();
  const std::string remote_dir = ".conturon-batch-road-" + corpus_->top.path().filename().string();
  std::vector<std::string> args = kRoad;
  args[1] = "out-ssh";
  args.insert(args.end(),
              {"-S", "2/batchhost", "-S", "2/batchhost2", "--remote-dir", remote_dir, "corpus"});
  const ProgramResult r =
      RunBatch(args, corpus_->top.path().string(), {"PARALLEL_SSH=" + server.ssh_command()});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("21 files: 20 done, 0 skipped, 1 failed\n"));
  auto here = Tree(Out());
  auto there = Tree(corpus_->top.File("out-ssh"));
  EXPECT_EQ(there.size(), here.size());
  for (const auto& [name, text] : here) EXPECT_EQ(there[name], text) << name;
  const char* home = getenv("HOME");
  if (home != nullptr) {
    EXPECT_FALSE(fs::exists(fs::path(home) / remote_dir));
  }
}

// Interrupted (SIGTERM) after a few files, then --resume: the results of both runs
// together are those of one run, and nothing temporary stays behind.
TEST_F(CorpusRoad, ResumeAfterAnInterruptCompletesTheRun) {
  const std::string top = corpus_->top.path().string();
  const std::string out = corpus_->top.File("out-resumed");
  std::vector<std::string> args = {"/usr/bin/python3", kBatch, "--conturon",
                                   ConturonPath(),     "-j",   "2"};
  args.insert(args.end(), kRoad.begin(), kRoad.end());
  args[7] = out;
  args.push_back(corpus_->folder);
  test_support::Child child;
  ASSERT_TRUE(child.Start(args, {}, corpus_->top.File("interrupted.log")));
  auto pacs = [&] {
    int n = 0;
    if (!fs::exists(out)) return 0;
    for (const auto& e : fs::recursive_directory_iterator(out)) n += e.path().extension() == ".PAC";
    return n;
  };
  for (int i = 0; i < 600 && pacs() < 4; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  child.Stop(true);
  const int before = pacs();
  EXPECT_GE(before, 4);
  EXPECT_LT(before, 20) << "the run ended before the interrupt";
  EXPECT_THAT(ReadText(corpus_->top.File("interrupted.log")), HasSubstr("interrupted"));

  args = kRoad;
  args[1] = out;
  args.insert(args.begin(), "--resume");
  args.push_back("corpus");
  const ProgramResult r = RunBatch(args, top);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("21 files: " + std::to_string(20 - before) + " done, " +
                               std::to_string(before) + " skipped, 1 failed\n"));
  auto here = Tree(Out());
  auto resumed = Tree(out);
  EXPECT_EQ(resumed.size(), here.size());
  for (const auto& [name, text] : here) EXPECT_EQ(resumed[name], text) << name;
}

// --slurm: every job goes through srun inside the allocation (here a stand-in srun that
// logs its arguments and runs the job), with the same results; outside an allocation
// nothing runs.
TEST_F(CorpusRoad, SlurmRunsEachJobThroughSrun) {
  TempDir bin;
  WriteText(bin.File("srun"),
            "#!/bin/sh\necho \"$@\" >>\"$SRUN_LOG\"\nwhile [ \"$1\" != python3 ]; do shift; done\n"
            "exec \"$@\"\n");
  fs::permissions(bin.File("srun"), fs::perms::owner_all);
  const std::string path = "PATH=" + bin.path().string() + ":" + getenv("PATH");
  std::vector<std::string> args = kRoad;
  args[1] = "out-slurm";
  args.insert(args.end(), {"--slurm", "corpus"});
  const std::string top = corpus_->top.path().string();
  const ProgramResult outside = RunBatch(args, top, {path, "SLURM_JOB_ID="});
  EXPECT_NE(outside.status, 0);
  EXPECT_THAT(outside.err, HasSubstr("inside a Slurm allocation"));

  const ProgramResult r = RunBatch(
      args, top, {path, "SLURM_JOB_ID=7", "SLURM_NTASKS=3", "SRUN_LOG=" + bin.File("srun.log")});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const std::vector<std::string> jobs = Lines(ReadText(bin.File("srun.log")));
  // 21 files for 3 tasks: jobs of two files.
  ASSERT_EQ(jobs.size(), 11u);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_THAT(jobs[i], ::testing::MatchesRegex("--exclusive --nodes=1 --ntasks=1 "
                                                 "--cpus-per-task=1 python3 "
                                                 "./conturon-batch-job --here [0-9]+"));
  }
  auto here = Tree(Out());
  auto slurm = Tree(corpus_->top.File("out-slurm"));
  EXPECT_EQ(slurm.size(), here.size());
  for (const auto& [name, text] : here) EXPECT_EQ(slurm[name], text) << name;
}

// Without Praat for the F0 (--f0 builtin), with stimuli (--resynth), and a PitchTier as
// an input: recordings with long and short text TextGrids and the PitchTier give what
// wav2f0, tierconv, Conturon, pacconv and pwresynth give by hand.
TEST_F(CorpusRoad, BuiltinF0PitchTierAndStimuliAsByHand) {
  const std::string top = corpus_->top.path().string();
  const std::string small = corpus_->top.File("small");
  fs::create_directory(small);
  // take01 has a short text TextGrid, take02 a long text one.
  for (const std::string stem : {"take01", "take02"}) {
    fs::copy_file(corpus_->folder + "/" + stem + ".wav", small + "/" + stem + ".wav");
    fs::copy_file(corpus_->folder + "/" + stem + ".TextGrid", small + "/" + stem + ".TextGrid");
  }
  // A PitchTier as Praat writes one (the model of another recording), with its labels.
  fs::copy_file(Out() + "/take04.model.PitchTier", small + "/tier04.PitchTier");
  fs::copy_file(corpus_->folder + "/take04.TextGrid", small + "/tier04.TextGrid");

  const ProgramResult r = RunBatch(
      {"--out", "out-builtin", "--tier", "words", "--f0", "builtin", "--resynth", "small"}, top);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("3 files: 3 done, 0 skipped, 0 failed\n"));
  for (const std::string name : {"take01.wav", "take02.wav", "tier04.PitchTier"}) {
    SCOPED_TRACE(name);
    const bool recording = name.ends_with(".wav");
    const auto hand = ByHandBuiltin(small + "/" + name, recording);
    const std::string base = corpus_->top.File("out-builtin/" + WithoutExtension(name));
    for (const auto& [suffix, text] : hand) {
      EXPECT_FALSE(text.empty()) << suffix;
      EXPECT_EQ(ReadText(base + suffix), text) << suffix;
    }
    // Only recordings have a stimulus; the built-in tracker leaves no Pitch file.
    EXPECT_EQ(fs::exists(base + ".resynth.wav"), recording);
    EXPECT_FALSE(fs::exists(base + ".Pitch"));
  }
  const auto files = Table(corpus_->top.File("out-builtin/files.tsv"));
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].at("file"), "small/take01.wav");
  EXPECT_EQ(files[2].at("file"), "small/tier04.PitchTier");
  EXPECT_NE(files[0].at("resynth_s"), "-");
  EXPECT_EQ(files[2].at("resynth_s"), "-");
}

// --slurm in an allocation of a real Slurm cluster of one node on loopback (munged,
// slurmctld and slurmd started here): every job is a step of the allocation, and the
// results are those of one machine.
TEST_F(CorpusRoad, SlurmAllocationOfALoopbackClusterGivesTheSameResults) {
  SlurmCluster cluster;
  if (!cluster.why_not().empty()) GTEST_SKIP() << cluster.why_not();
  std::vector<std::string> args = {cluster.env(), "/usr/bin/salloc",   "--quiet", "-n",
                                   "3",           "--cpus-per-task=1", "python3", kBatch,
                                   "--conturon",  ConturonPath()};
  args.insert(args.end(), kRoad.begin(), kRoad.end());
  args[args.size() - kRoad.size() + 1] = "out-salloc";
  args.insert(args.end(), {"--slurm", "corpus"});
  const ProgramResult r = RunProgram("/usr/bin/env", args, corpus_->top.path().string());
  EXPECT_EQ(r.status, 1) << r.out << r.err << cluster.Log("slurmctld.log");
  EXPECT_THAT(r.out, HasSubstr("21 files: 20 done, 0 skipped, 1 failed\n"));
  // 21 files for 3 tasks: 11 jobs of two files, each a step of the allocation.
  std::size_t steps = 0;
  for (const std::string& line : Lines(cluster.Log("slurmd.log")))
    steps += line.find("launch task StepId=") != std::string::npos;
  EXPECT_EQ(steps, 11u) << cluster.Log("slurmd.log");
  auto here = Tree(Out());
  auto slurm = Tree(corpus_->top.File("out-salloc"));
  EXPECT_EQ(slurm.size(), here.size());
  for (const auto& [name, text] : here) EXPECT_EQ(slurm[name], text) << name;
}

}  // namespace
}  // namespace extract
