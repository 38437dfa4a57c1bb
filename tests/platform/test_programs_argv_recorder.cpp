// A stand-in program for the starter's tests: it writes down what it received, so that a test
// can check that every argument arrived exactly, as one word, and that nothing else ran.
//
// The record goes to the file named by $KV_RECORD: the working directory, the open descriptors,
// then each argument after argv[0] as "<length>:<bytes>" on a line of its own. $KV_SLEEP makes
// it wait that many seconds first, and so does a number in the file named by $KV_SLEEP_FILE
// when that file exists; $KV_STATUS is its exit status. Before it waits it appends one line to
// the file named by $KV_STARTED_FILE, so that a test can tell a run that has begun.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (const char* started = getenv("KV_STARTED_FILE")) {
    if (FILE* f = fopen(started, "ab")) {
      fputs("started\n", f);
      fclose(f);
    }
  }
  if (const char* pause = getenv("KV_SLEEP")) sleep(static_cast<unsigned>(atoi(pause)));
  if (const char* file = getenv("KV_SLEEP_FILE")) {
    if (FILE* f = fopen(file, "rb")) {
      unsigned seconds = 0;
      if (fscanf(f, "%u", &seconds) == 1) sleep(seconds);
      fclose(f);
    }
  }
  std::string record;
  char here[4096];
  record += std::string("cwd:") + (getcwd(here, sizeof here) ? here : "?") + "\n";
  record += "fds:";
  if (DIR* d = opendir("/proc/self/fd")) {
    int own = dirfd(d);
    bool first = true;
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.' || atoi(e->d_name) == own) continue;
      record += (first ? "" : ",") + std::string(e->d_name);
      first = false;
    }
    closedir(d);
  }
  record += "\n";
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    record += std::to_string(word.size()) + ":" + word + "\n";
  }
  if (const char* path = getenv("KV_RECORD")) {
    // Several runs may share one record file; each appends its own block.
    if (FILE* f = fopen(path, "ab")) {
      fwrite(record.data(), 1, record.size(), f);
      fclose(f);
    }
  } else {
    fwrite(record.data(), 1, record.size(), stdout);
  }
  const char* status = getenv("KV_STATUS");
  return status ? atoi(status) : 0;
}
