// Helpers of the unit tests: a fresh temporary directory as the working
// directory of one test, the unit table back in its initial state after it,
// small file helpers, and OPEN specifier blocks built from pairs.
#ifndef KORVO_TESTS_IO_UNIT_SUPPORT_H
#define KORVO_TESTS_IO_UNIT_SUPPORT_H

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "io/shutdown.h"
#include "io/units.h"
#include "korvo/io.h"

namespace korvo::test {

// Closes every unit and returns the tables to their state at load.
inline void reset_unit_table() {
    korvo::io::shutdown_units();
    std::memset(__TAVf2003_file_info, 0, sizeof __TAVf2003_file_info);
    std::memset(korvo::io::fixed_newunit, 0, sizeof korvo::io::fixed_newunit);
    std::memset(korvo::io::child_ifiles, 0, sizeof korvo::io::child_ifiles);
    korvo::io::fixed_unit_map = 0;
}

// Removes a directory tree (files and directories only; nothing follows a
// symbolic link).
inline void remove_tree(const std::string &path) {
    if (DIR *dir = opendir(path.c_str())) {
        while (dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string full = path + "/" + name;
            struct stat st;
            if (lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                chmod(full.c_str(), 0700);
                remove_tree(full);
            } else {
                unlink(full.c_str());
            }
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

// A fresh temporary directory that is the working directory while the
// object lives; removed with everything in it afterwards, and the unit table
// reset before and after.
class temp_dir {
  public:
    temp_dir() {
        reset_unit_table();
        char pattern[] = "/tmp/korvo-units-XXXXXX";
        path_ = mkdtemp(pattern);
        char *cwd = getcwd(nullptr, 0);
        saved_cwd_ = cwd;
        std::free(cwd);
        if (chdir(path_.c_str()) != 0) std::abort();
    }
    ~temp_dir() {
        reset_unit_table();
        if (chdir(saved_cwd_.c_str()) != 0) std::abort();
        remove_tree(path_);
    }
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;
    const std::string &path() const { return path_; }

  private:
    std::string path_;
    std::string saved_cwd_;
};

inline void write_file(const std::string &name, const std::string &bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string read_file(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool file_exists(const std::string &name) {
    struct stat st;
    return lstat(name.c_str(), &st) == 0;
}

// The names in a directory, "." and ".." left out.
inline int count_entries(const std::string &path) {
    int n = 0;
    if (DIR *dir = opendir(path.c_str())) {
        while (dirent *entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++n;
        closedir(dir);
    }
    return n;
}

// An OPEN specifier block with the given specifiers present.
struct specs {
    specs(std::initializer_list<std::pair<open_spec_index, const char *>> given = {}) {
        block.version = KORVO_OPEN_SPEC_VERSION;
        for (auto [index, value] : given) {
            block.value[index] = value;
            block.length[index] = static_cast<int64_t>(std::strlen(value));
        }
    }
    const open_specs *get() const { return &block; }
    open_specs block{};
};

constexpr uint32_t kHandleAll = KORVO_COND_END | KORVO_COND_EOR | KORVO_COND_ERR;

}  // namespace korvo::test

#include <sys/wait.h>

namespace korvo::test {

// Runs fn (returning 0 when every check held, else the number of the check
// that failed) in a child process that has given up root's privilege, so
// that file permissions apply; the directory becomes the child's.  Returns
// fn's result, or 200 + the signal that ended the child.
template <typename F>
int in_unprivileged_child(const std::string &dir, F fn) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0) {
            if (chown(dir.c_str(), 65534, 65534) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
        }
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// Sets an environment variable for the lifetime of the object, then puts
// back what was there.
class scoped_env {
  public:
    scoped_env(const char *name, const char *value) : name_(name) {
        if (const char *old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~scoped_env() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    scoped_env(const scoped_env &) = delete;
    scoped_env &operator=(const scoped_env &) = delete;

  private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

// One OPEN statement on `unit` with IOSTAT= and IOMSG=.
struct open_result {
    int32_t code;
    std::string iomsg;  // without trailing blanks
};

inline std::string trimmed(const char *text, size_t length) {
    std::string s(text, length);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

inline open_result open_unit(int64_t unit, const char *file, const specs &s = {}, const int64_t *recl = nullptr) {
    char iomsg[200];
    const int32_t rc = __TAVf2003_openf4("t.f90", 3, unit, nullptr, 0, file,
                                         file != nullptr ? static_cast<int64_t>(std::strlen(file)) : 0, s.get(),
                                         recl, iomsg, sizeof iomsg, kHandleAll);
    return {rc, rc != 0 ? trimmed(iomsg, sizeof iomsg) : std::string()};
}

inline open_result close_unit(int64_t unit, const char *status = nullptr) {
    char iomsg[200];
    const int32_t rc =
        __TAVf2003_close4("t.f90", 9, unit, status, status != nullptr ? static_cast<int64_t>(std::strlen(status)) : 0,
                          iomsg, sizeof iomsg, kHandleAll);
    return {rc, rc != 0 ? trimmed(iomsg, sizeof iomsg) : std::string()};
}

inline open_result endfile_unit(int64_t unit) {
    char iomsg[200];
    const int32_t rc = __TAVf2003_endfile4("t.f90", 11, unit, iomsg, sizeof iomsg, kHandleAll);
    return {rc, rc != 0 ? trimmed(iomsg, sizeof iomsg) : std::string()};
}

// The record of a unit, looked at without taking it.
inline unit_record *record_of(int64_t unit) { return korvo::io::resolve_unit(unit, false); }

}  // namespace korvo::test

#endif  // KORVO_TESTS_IO_UNIT_SUPPORT_H
