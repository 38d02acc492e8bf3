// make_backbone_library: writes a backbone library file for tembril from the
// frame template, for given grid steps and offsets of (eps), zeta, alpha, beta
// and (gam), optionally restricted to a conformational family.
//
//   make_backbone_library FILE [--step N | --steps E,Z,A,B,G] [--v2-step N]
//                              [--offsets E,Z,A,B,G | --offsets B | --offsets A]
//                              [--family B | A | E,Z,A,B,G] [--window W]
//
// --step sets all five backbone steps (default 20); --v2-step the (v2) step of
// the header (default: the (eps) step); --offsets B (or A) puts that family's
// centre on grid points (its rounded centre modulo each step); --family keeps
// closing values only within --window degrees (default 45) of the centre.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/fatal.h"
#include "tools/backbone_library.h"

namespace {

int g_argc = 0;
char** g_argv = nullptr;

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr,
                 "make_backbone_library: %s\n"
                 "usage: make_backbone_library FILE [--step N | --steps E,Z,A,B,G] [--v2-step N]\n"
                 "       [--offsets E,Z,A,B,G | B | A] [--family B | A | E,Z,A,B,G] [--window W]\n",
                 why.c_str());
    std::exit(2);
}

std::vector<double> numbers(const std::string& text, size_t want) {
    std::vector<double> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        char* end = nullptr;
        const double v = std::strtod(item.c_str(), &end);
        if (item.empty() || *end != '\0') usage("not a number: " + item);
        out.push_back(v);
    }
    if (out.size() != want) usage("expected " + std::to_string(want) + " values: " + text);
    return out;
}

int whole(double v, const std::string& what) {
    if (v != std::floor(v)) usage(what + " must be whole degrees");
    return static_cast<int>(v);
}

std::optional<tools::Family> named_family(const std::string& name) {
    if (name == "B") return tools::b_family();
    if (name == "A") return tools::a_family();
    return std::nullopt;
}

int body() {
    if (g_argc < 2) usage("no file name");
    std::string path;
    tools::LibraryGrid grid;
    bool v2_given = false;
    std::string offsets_arg;
    std::optional<tools::Family> family;
    std::optional<double> window;
    for (int i = 1; i < g_argc; ++i) {
        const std::string a = g_argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= g_argc) usage(a + " needs a value");
            return g_argv[++i];
        };
        if (a == "--step") {
            const int st = whole(numbers(value(), 1)[0], "a step");
            grid.steps.fill(st);
        } else if (a == "--steps") {
            const std::vector<double> v = numbers(value(), 5);
            for (size_t k = 0; k < 5; ++k) grid.steps[k] = whole(v[k], "a step");
        } else if (a == "--v2-step") {
            grid.v2_step = whole(numbers(value(), 1)[0], "a step");
            v2_given = true;
        } else if (a == "--offsets") {
            offsets_arg = value();
        } else if (a == "--family") {
            const std::string f = value();
            family = named_family(f);
            if (!family) {
                const std::vector<double> v = numbers(f, 5);
                family = tools::Family{};
                for (size_t k = 0; k < 5; ++k) family->centre[k] = v[k];
            }
        } else if (a == "--window") {
            window = numbers(value(), 1)[0];
        } else if (!a.empty() && a[0] == '-') {
            usage("unknown option " + a);
        } else if (path.empty()) {
            path = a;
        } else {
            usage("more than one file name");
        }
    }
    if (path.empty()) usage("no file name");
    if (!v2_given) grid.v2_step = grid.steps[0];
    if (!offsets_arg.empty()) {
        if (std::optional<tools::Family> f = named_family(offsets_arg)) {
            for (size_t k = 0; k < 5; ++k) {
                const long c = std::lround(f->centre[k]);
                grid.offsets[k] =
                    static_cast<int>(((c % grid.steps[k]) + grid.steps[k]) % grid.steps[k]);
            }
        } else {
            const std::vector<double> v = numbers(offsets_arg, 5);
            for (size_t k = 0; k < 5; ++k) grid.offsets[k] = whole(v[k], "an offset");
        }
    }
    if (window) {
        if (!family) usage("--window needs --family");
        family->window = *window;
    }
    if (std::optional<std::string> fault = tools::grid_fault(grid)) usage(*fault);

    const std::vector<tools::LibraryEntry> entries = tools::library_entries(grid, family);
    tools::write_library(path, grid, entries);
    long long closing = 0;
    for (const tools::LibraryEntry& e : entries)
        if (!(e == tools::kNeverCloses)) ++closing;
    std::printf("%s: %zu entries, %lld that can close\n", path.c_str(), entries.size(), closing);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    g_argc = argc;
    g_argv = argv;
    return rt::run_program(body);
}
