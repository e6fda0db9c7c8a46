// A 20-page text job on the PCL XL demo printer, printed by zvgdi with and
// without a text watermark on every page, in the same run: the watermark's
// cost per job is the difference (the aim: less than the job itself).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Times whole child processes: each iteration spans the start of zvgdi to its exit, with the demo
// setup and the input files prepared before the timed loop. Both benchmarks share PrintJob and
// differ only in the ticket arguments. The children inherit this process's environment through
// environ.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs a program, its output and errors to /dev/null; its exit status.
int Run(const std::vector<std::string>& args) {
  // The pointers refer to the strings in args, which outlive the spawn; the list must end in a
  // null. posix_spawn does not search PATH, so the first argument has to be a path.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A child ended by a signal has no exit status and gives -1, so callers need only compare with
  // 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path Folder() {
  // The initialiser runs once per process, so both benchmarks print the same files.
  static const fs::path folder = [] {
    const char* state = std::getenv("ZV_STATE_DIR");
    fs::path f = fs::path(state ? state : fs::temp_directory_path().string()) / "watermark_bench";
    fs::create_directories(f);
    // 60 lines a page: 20 pages.
    std::ofstream text(f / "twenty.txt");
    for (int i = 0; i < 1200; ++i) text << "Line " << i << " of the benchmark's text, twenty pages of it.\n";
    // The temporary stream is closed at the end of this statement, so the ticket is fully written
    // before a job reads it.
    std::ofstream(f / "watermark.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
           "printschemaframework\" xmlns:k=\"http://schemas.microsoft.com/windows/2003/08/printing/"
           "printschemakeywords\" xmlns:p=\"http://schemas.morvadequel.example/printers/ZvDriver/v_1_0_\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "version=\"1\">\n"
           "<psf:Feature name=\"k:PageWatermark\"><psf:Option name=\"k:Text\"/></psf:Feature>\n"
           "<psf:ParameterInit name=\"k:PageWatermarkTextText\"><psf:Value xsi:type=\"xsd:string\">CONFIDENTIAL"
           "</psf:Value></psf:ParameterInit>\n</psf:PrintTicket>\n";
    return f;
  }();
  return folder;
}

void PrintJob(benchmark::State& state, bool bWatermark) {
  if (Run({ZV_HOST_PATH, "demo"}) != 0) {
    state.SkipWithError("zvhost demo failed");
    return;
  }
  const fs::path folder = Folder();
  std::vector<std::string> args = {ZV_GDI_PATH, "print", "-d", "Morvade PCL XL Printer", "--output",
                                   (folder / "job.prn").string()};
  // The options go in before the text file, which stays the last argument.
  if (bWatermark) args.insert(args.end(), {"--ticket", (folder / "watermark.xml").string()});
  args.push_back((folder / "twenty.txt").string());
  for (auto _ : state) {
    if (Run(args) != 0) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError("zvgdi print failed");
      break;
    }
  }
}

void BM_TwentyPagesPclXl(benchmark::State& state) { PrintJob(state, false); }
void BM_TwentyPagesPclXlWithTextWatermark(benchmark::State& state) { PrintJob(state, true); }

// Five fixed iterations replace the library's own search for a count. Compare the wall-clock
// times: the CPU time reported by default leaves out the child processes, where the printing
// happens.
BENCHMARK(BM_TwentyPagesPclXl)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TwentyPagesPclXlWithTextWatermark)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
