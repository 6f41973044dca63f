// Formatted WRITE of 1,000,000 records to a file, one statement a record:
// WRITE (u, '(ES24.16)') x of doubles of all magnitudes and WRITE (u,
// '(I12)') i of 4-byte integers, through this library's WRITE pair against
// the same statements compiled with gfortran and flang-new-19, in the same
// run.  The peers are compiled when the program starts, each into a shared
// object that is loaded on its own (so that their run-time libraries do not
// meet), from the Fortran text below; a compiler that is missing leaves its
// rows out.  Before timing, the files of the three are compared byte for
// byte.  Run with --benchmark_enable_random_interleaving=true to alternate
// the rows.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "korvo/format.h"
#include "korvo/io.h"
#include "korvo/records.h"

namespace {

constexpr int kRecords = 1000000;

const char kPeerSource[] = R"(
subroutine peer_write(path, path_len, n, which, x, iv) bind(c, name='peer_write')
  use iso_c_binding
  implicit none
  integer(c_int), value :: path_len, n, which
  character(kind=c_char), intent(in) :: path(path_len)
  real(c_double), intent(in) :: x(n)
  integer(c_int32_t), intent(in) :: iv(n)
  character(len=path_len) :: name
  integer :: i, u
  do i = 1, path_len
    name(i:i) = path(i)
  end do
  open (newunit=u, file=name, status='replace', form='formatted')
  if (which == 1) then
    do i = 1, n
      write (u, '(ES24.16)') x(i)
    end do
  else
    do i = 1, n
      write (u, '(I12)') iv(i)
    end do
  end if
  close (u)
end subroutine
)";

using peer_fn = void (*)(const char *, int, int, int, const double *, const int32_t *);

struct workspace {
    std::string dir;
    std::vector<double> x;
    std::vector<int32_t> iv;
    peer_fn gfortran = nullptr;
    peer_fn flang = nullptr;
};

workspace &work() {
    static workspace w;
    return w;
}

// Doubles of all magnitudes (random bit patterns, finite), integers of all
// sizes, from a fixed seed.
void make_values(workspace &w) {
    std::mt19937_64 rng(20261225);
    w.x.resize(kRecords);
    w.iv.resize(kRecords);
    for (double &v : w.x) {
        do {
            uint64_t bits = rng();
            std::memcpy(&v, &bits, sizeof v);
        } while (!(v - v == 0));  // not an infinity or a NaN
    }
    for (int32_t &v : w.iv) v = static_cast<int32_t>(rng() >> 32) >> static_cast<int>(rng() % 31);
}

peer_fn compile_peer(const workspace &w, const char *compiler, const char *name) {
    const std::string check = std::string("command -v ") + compiler + " >/dev/null 2>&1";
    if (std::system(check.c_str()) != 0) {
        std::fprintf(stderr, "%s is not installed: its rows are left out\n", compiler);
        return nullptr;
    }
    const std::string src = w.dir + "/peer.f90", lib = w.dir + "/libpeer_" + name + ".so";
    std::ofstream(src) << kPeerSource;
    const std::string cmd = std::string("cd ") + w.dir + " && " + compiler + " -O2 -shared -fPIC peer.f90 -o " + lib;
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "%s could not compile the peer: its rows are left out\n", compiler);
        return nullptr;
    }
    void *handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return nullptr;
    }
    return reinterpret_cast<peer_fn>(dlsym(handle, "peer_write"));
}

// The library's side, as compiled code would issue the statements: OPEN,
// one WRITE statement a record, CLOSE.
void korvo_write(const std::string &path, int which, const workspace &w) {
    char spec_status[] = "REPLACE";
    open_specs specs{};
    specs.version = KORVO_OPEN_SPEC_VERSION;
    specs.value[OPEN_STATUS] = spec_status;
    specs.length[OPEN_STATUS] = 7;
    const int64_t unit = 40;
    if (__TAVf2003_openf4(nullptr, 0, unit, nullptr, 0, path.data(), static_cast<int64_t>(path.size()), &specs,
                          nullptr, nullptr, 0, 0) != 0)
        std::abort();
    io_context ctx{};
    static const char es[] = "(ES24.16)", i12[] = "(I12)";
    for (int k = 0; k < kRecords; ++k) {
        korvo_write_seq(nullptr, 0, &ctx, unit, nullptr, nullptr, 0, 0);
        if (which == 1) {
            __TAVf2003_establish_format(&ctx, es, sizeof es - 1, 2);
            __TAVf2003_fmt_write_d(&ctx, w.x[k]);
        } else {
            __TAVf2003_establish_format(&ctx, i12, sizeof i12 - 1, 2);
            __TAVf2003_fmt_write_i(&ctx, w.iv[k]);
        }
        korvo_end_write_sequential(&ctx);
    }
    __TAVf2003_close4(nullptr, 0, unit, nullptr, 0, nullptr, 0, 0);
}

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void compare_files(const workspace &w) {
    for (int which : {1, 2}) {
        const std::string ours = w.dir + "/korvo.txt";
        korvo_write(ours, which, w);
        const std::string expected = slurp(ours);
        for (auto [fn, name] : {std::pair{w.gfortran, "gfortran"}, std::pair{w.flang, "flang-new-19"}}) {
            if (fn == nullptr) continue;
            const std::string theirs = w.dir + "/peer.txt";
            fn(theirs.data(), static_cast<int>(theirs.size()), kRecords, which, w.x.data(), w.iv.data());
            if (slurp(theirs) != expected) {
                std::fprintf(stderr, "%s writes other bytes than this library for (%s)\n", name,
                             which == 1 ? "ES24.16" : "I12");
                std::exit(1);
            }
        }
    }
}

void run_peer(benchmark::State &state, peer_fn fn, int which) {
    const workspace &w = work();
    const std::string path = w.dir + "/peer.txt";
    for (auto _ : state)
        fn(path.data(), static_cast<int>(path.size()), kRecords, which, w.x.data(), w.iv.data());
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void run_korvo(benchmark::State &state, int which) {
    const std::string path = work().dir + "/korvo.txt";
    for (auto _ : state) korvo_write(path, which, work());
    state.SetItemsProcessed(state.iterations() * kRecords);
}

}  // namespace

int main(int argc, char **argv) {
    workspace &w = work();
    char pattern[] = "/tmp/korvo-write-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    w.dir = pattern;
    make_values(w);
    w.gfortran = compile_peer(w, "gfortran", "gfortran");
    w.flang = compile_peer(w, "flang-new-19", "flang");
    compare_files(w);

    for (int which : {1, 2}) {
        const std::string row = which == 1 ? "ES24.16" : "I12";
        benchmark::RegisterBenchmark(("write_file/" + row + "/korvo").c_str(),
                                     [which](benchmark::State &s) { run_korvo(s, which); })
            ->Unit(benchmark::kMillisecond);
        if (w.gfortran)
            benchmark::RegisterBenchmark(("write_file/" + row + "/gfortran").c_str(),
                                         [which](benchmark::State &s) { run_peer(s, work().gfortran, which); })
                ->Unit(benchmark::kMillisecond);
        if (w.flang)
            benchmark::RegisterBenchmark(("write_file/" + row + "/flang").c_str(),
                                         [which](benchmark::State &s) { run_peer(s, work().flang, which); })
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::string cleanup = "rm -rf " + w.dir;
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
