// Runs a program with arguments and standard input given as text, and
// collects its standard output, standard error and exit status; every file
// it uses lives in a fresh temporary directory removed afterwards.
#ifndef KORVO_TESTS_TOOLS_RUN_TOOL_H
#define KORVO_TESTS_TOOLS_RUN_TOOL_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvo_tool_test {

struct run_result {
    int status = -1;  // exit status, or 128 + signal number
    std::string out, err;
};

class scratch_dir {
  public:
    scratch_dir() {
        std::string templ = (std::filesystem::temp_directory_path() / "korvo-tool-XXXXXX").string();
        if (mkdtemp(templ.data()) != nullptr) path_ = templ;
    }
    ~scratch_dir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    scratch_dir(const scratch_dir &) = delete;
    scratch_dir &operator=(const scratch_dir &) = delete;
    const std::filesystem::path &path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::filesystem::path &p, const std::string &text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Runs program with args in directory dir (the scratch directory when
// empty), extra environment entries NAME=VALUE added.
inline run_result run(const std::string &program, const std::vector<std::string> &args,
                      const std::string &input = "", const std::vector<std::string> &env = {},
                      const std::filesystem::path &dir = {}) {
    scratch_dir scratch;
    const auto in = scratch.path() / "stdin", out = scratch.path() / "stdout",
               err = scratch.path() / "stderr";
    write_file(in, input);
    run_result result;
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd0 = open(in.c_str(), O_RDONLY),
                  fd1 = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                  fd2 = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd0 < 0 || fd1 < 0 || fd2 < 0) _exit(126);
        dup2(fd0, 0);
        dup2(fd1, 1);
        dup2(fd2, 2);
        if (chdir((dir.empty() ? scratch.path() : dir).c_str()) != 0) _exit(126);
        for (const std::string &e : env) putenv(const_cast<char *>(e.c_str()));
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = read_file(out);
    result.err = read_file(err);
    return result;
}

}  // namespace korvo_tool_test

#endif  // KORVO_TESTS_TOOLS_RUN_TOOL_H
