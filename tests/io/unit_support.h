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

#endif  // KORVO_TESTS_IO_UNIT_SUPPORT_H
