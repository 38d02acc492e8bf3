// The backbone library writer: its entries, placed through GTLIB7 and the
// frame, land on the ring oxygen of the nucleotide built atom by atom with the
// torsions their backbone code decodes to; a family library keeps closing
// values exactly inside the family's window; and the file it writes reads back
// through tembril's library reader.
#include "tools/backbone_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/kernel.h"
#include "modelling/backbone/backbone_setup.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/setters.h"
#include "nucleotide/state.h"
#include "nucleotide/templates.h"
#include "runtime/fatal.h"
#include "runtime/records.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using testsupport::ScratchDir;
using tools::LibraryEntry;
using tools::LibraryGrid;

// Writes the library as "tstlib" in the folder and reads it with tembril's
// reader into a fresh state (sugar steps 30, so the reader's counts are set).
std::unique_ptr<ModellingState> read_back(const ScratchDir& dir, const LibraryGrid& grid,
                                          const std::vector<LibraryEntry>& entries) {
    tools::write_library(dir.file("tstlib"), grid, entries);
    auto s = std::make_unique<ModellingState>();
    s->bb.BBLIB = "tst";
    s->bb.GRDSTP(1) = 30;
    s->bb.GRDSTP(2) = 30;
    testsupport::InDir in(dir);
    modelling::read_backbone_library(*s);
    return s;
}

// A grid with steps and offsets that differ per torsion, so that a mix-up of
// the digit order or of the offsets shows.
LibraryGrid odd_grid() {
    LibraryGrid g;
    g.v2_step = 30;
    g.steps = {60, 90, 120, 72, 45};
    g.offsets = {17, 3, 41, 11, 29};
    return g;
}

// Distance the tenths of an entry can move the placed point: half a tenth of
// an angstrom along the bond, half a tenth of a degree in angle and in
// torsion at the entry's distance, and the float arithmetic of the frame.
float rounding_bound(float distance) {
    const float half_degree = 0.05f * 3.14159265f / 180.0f;
    return 0.05f + 2.0f * distance * half_degree + 0.002f;
}

TEST(BackboneLibraryTool, EntriesPlaceTheNextRingOxygenOfTheChainBuiltAtomByAtom) {
    ScratchDir dir;
    const LibraryGrid grid = odd_grid();
    const std::vector<LibraryEntry> entries = tools::library_entries(grid);
    ASSERT_EQ(static_cast<long long>(entries.size()), grid.entries());
    ASSERT_EQ(entries.size(), 6u * 4u * 3u * 5u * 8u);
    auto s = read_back(dir, grid, entries);
    auto& f = s->frame;
    float worst = 0.0f;
    for (int e = 1; e <= s->lib.NLIBT; ++e)
        for (int a : {1, 4, 7, 12}) {
            // The nucleotide atom by atom: anchors, C1' to C3', O3' at (v2) of
            // angle step a, then P to O1' with the five decoded torsions.
            nucleotide::BBFRAM(*s);
            f.set_xyz(1, 0.3f, -1.1f, 0.2f);
            f.set_xyz(2, 1.6f, -0.4f, 0.1f);
            f.set_xyz(3, 1.5f, 1.0f, -0.2f);
            f.FRMBA(4) = 127.5f;
            f.FRMTOR(4) = 180.0f;
            f.FRMTOR(5) = 310.0f + 3.0f * static_cast<float>(a);
            f.FRMTOR(6) = 150.0f - 2.0f * static_cast<float>(a);
            s->sol.CURV2(1) = a;
            s->sol.CURBB(1) = e;
            nucleotide::GT712T(*s, 0, 1);
            f.COORD(4, 12);
            const float o1[] = {f.xyz(12, 1), f.xyz(12, 2), f.xyz(12, 3)};
            // The same point from the library entry, as the backbone search places it.
            nucleotide::GTLIB7(*s, e, static_cast<float>((a - 1) * grid.v2_step) - 180.0f);
            f.COORD(7, 7);
            float d = 0.0f;
            geometry::DISTIJ(o1[0], f.xyz(7, 1), o1[1], f.xyz(7, 2), o1[2], f.xyz(7, 3), d);
            const float reach = static_cast<float>(s->lib.LIBBL7(e)) / 10.0f;
            ASSERT_LT(d, rounding_bound(reach)) << "entry " << e << ", angle step " << a;
            worst = std::max(worst, d);
        }
    // The rounding does show: the entries are tenths, not exact.
    EXPECT_GT(worst, 0.01f);
}

TEST(BackboneLibraryTool, FamilyLibraryKeepsClosingValuesExactlyInsideTheWindow) {
    LibraryGrid grid;  // 20-degree steps
    grid.offsets = {14, 15, 17, 12, 17};
    const tools::Family family = tools::b_family();
    const std::vector<LibraryEntry> full = tools::library_entries(grid);
    const std::vector<LibraryEntry> part = tools::library_entries(grid, family);
    ASSERT_EQ(full.size(), 1889568u);  // 18^5
    ASSERT_EQ(part.size(), full.size());
    auto s = std::make_unique<ModellingState>();
    s->bb.GRDSTP(3) = grid.v2_step;
    for (int k = 0; k < 5; ++k) {
        s->bb.GRDSTP(4 + k) = grid.steps[static_cast<size_t>(k)];
        s->bb.GRDOFF(1 + k) = grid.offsets[static_cast<size_t>(k)];
    }
    long long inside = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        // The torsions of backbone code i + 1 as the searches decode them.
        s->sol.CURV2(1) = 1;
        s->sol.CURBB(1) = static_cast<int>(i + 1);
        nucleotide::GT712T(*s, 0, 1);
        std::array<double, 5> t{};
        bool in = true;
        for (int k = 0; k < 5; ++k) {
            t[static_cast<size_t>(k)] = s->frame.FRMTOR(8 + k);
            double gap = std::fmod(
                std::fabs(t[static_cast<size_t>(k)] - family.centre[static_cast<size_t>(k)]),
                360.0);
            if (gap > 180.0) gap = 360.0 - gap;
            in = in && gap <= family.window;
        }
        if (in) {
            ++inside;
            ASSERT_EQ(part[i], full[i]) << "code " << i + 1;
            ASSERT_FALSE(full[i] == tools::kNeverCloses) << "code " << i + 1;
        } else {
            ASSERT_EQ(part[i], tools::kNeverCloses) << "code " << i + 1;
        }
    }
    // The B offsets put the centre within a degree of a grid point in every
    // torsion, so five grid points (0, +-20, +-40) of each lie in the window.
    EXPECT_EQ(inside, 3125);
}

TEST(BackboneLibraryTool, FileLayoutReadsBackThroughTheLibraryReader) {
    ScratchDir dir;
    LibraryGrid grid;
    grid.v2_step = 30;
    grid.steps = {120, 180, 120, 360, 90};  // 3 blocks of 2 * 3 * 1 * 4 = 24 entries
    grid.offsets = {5, 0, 359, 7, 100};
    std::vector<LibraryEntry> entries = tools::library_entries(grid);
    entries[4] = tools::kNeverCloses;
    auto s = read_back(dir, grid, entries);
    EXPECT_EQ(s->lib.NLIBT, 72);
    EXPECT_EQ(s->bb.NBLK, 3);
    EXPECT_EQ(s->bb.NPER, 24);
    EXPECT_EQ(s->bb.N7, 12);
    const int steps[] = {30, 120, 180, 120, 360, 90};
    for (int k = 3; k <= 8; ++k) EXPECT_EQ(s->bb.GRDSTP(k), steps[k - 3]) << k;
    const int offsets[] = {5, 0, 359, 7, 100};
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(s->bb.GRDOFF(k), offsets[k - 1]) << k;
    for (int e = 1; e <= 72; ++e) {
        const LibraryEntry& x = entries[static_cast<size_t>(e - 1)];
        EXPECT_EQ(s->lib.LIBBL7(e), x.bond) << e;
        EXPECT_EQ(s->lib.LIBBA7(e), x.angle) << e;
        EXPECT_EQ(s->lib.LIBTO7(e), x.torsion) << e;
    }
    // The lines: header I10,6I3,5I3; per block a separator and three lines of
    // eight entries (I2,I4,I4); CR LF after each.
    const std::string text = dir.read("tstlib");
    const std::vector<std::string> lines = testsupport::lines_of(text);
    ASSERT_EQ(lines.size(), 1u + 3u * 4u);
    EXPECT_EQ(lines[0], "        72 30120180120360 90  5  0359  7100");
    EXPECT_EQ(lines[1], "block 1");
    EXPECT_EQ(lines[5], "block 2");
    EXPECT_EQ(lines[9], "block 3");
    for (int b = 0; b < 3; ++b)
        for (int l = 1; l <= 3; ++l) EXPECT_EQ(lines[4 * b + 1 + l].size(), 80u) << b << l;
    EXPECT_EQ(lines[2].substr(40, 10), " 0   0   0");  // entry 5: columns 41-50
    EXPECT_EQ(lines[2].substr(40, 10), rt::fmt_I(0, 2) + rt::fmt_I(0, 4) + rt::fmt_I(0, 4));
    EXPECT_NE(text.find("block 1\r\n"), std::string::npos);
}

TEST(BackboneLibraryTool, AnExistingFileIsNeverOverwritten) {
    ScratchDir dir;
    dir.write("tstlib", "keep\n");
    LibraryGrid grid;
    grid.steps = {360, 360, 360, 360, 120};
    try {
        tools::write_library(dir.file("tstlib"), grid, tools::library_entries(grid));
        ADD_FAILURE() << "written over an existing file";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kOverwriteExisting);
    }
    EXPECT_EQ(dir.read("tstlib"), "keep\n");
}

TEST(BackboneLibraryTool, GridFaults) {
    struct Case {
        const char* what;
        LibraryGrid grid;
        bool fault;
    };
    auto with = [](auto change) {
        LibraryGrid g;
        change(g);
        return g;
    };
    const Case cases[] = {
        {"20-degree grid", LibraryGrid{}, false},
        {"step 7 does not divide 360", with([](LibraryGrid& g) { g.steps[2] = 7; }), true},
        {"step 0", with([](LibraryGrid& g) { g.steps[0] = 0; }), true},
        {"(v2) step 5: 72 angle steps", with([](LibraryGrid& g) { g.v2_step = 5; }), true},
        {"(v2) step 10: 36 angle steps", with([](LibraryGrid& g) { g.v2_step = 10; }), false},
        {"offset 360", with([](LibraryGrid& g) { g.offsets[4] = 360; }), true},
        {"offset -1", with([](LibraryGrid& g) { g.offsets[1] = -1; }), true},
        {"10-degree grid: 36^5 entries", with([](LibraryGrid& g) { g.steps.fill(10); }), true},
    };
    for (const Case& c : cases) EXPECT_EQ(tools::grid_fault(c.grid).has_value(), c.fault) << c.what;
}

}  // namespace

namespace {

// The built-in family centres are the circular means of the frame's backbone
// torsions over the crystal structures they are named for (to the tenth of a
// degree they are given in): B-DNA 1BNA, A-RNA 1RNA.
TEST(BackboneLibraryTool, FamilyCentresAreTheCrystalStructuresMeans) {
    const std::string python = "/usr/bin/python3";
    if (std::system((python + " -c 'import gemmi' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "gemmi cannot be imported by " << python;
    struct Case {
        const char* file;
        tools::Family family;
    };
    const Case cases[] = {{"1bna.pdb", tools::b_family()}, {"1rna.pdb", tools::a_family()}};
    const char* names[] = {"eps", "zeta", "alpha", "beta", "gam"};
    for (const Case& c : cases) {
        const std::string path = std::string(NM_DATA_DIR) + "/" + c.file;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
        ScratchDir dir;
        testsupport::RunResult r = testsupport::run_command(
            dir, python + " '" + NM_SOURCE_DIR + "/tests/tools/frame_torsions.py' '" + path + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        std::map<std::string, double> mean;
        for (const std::string& line : testsupport::lines_of(r.out)) {
            std::stringstream in(line);
            std::string kind, count, value;
            std::getline(in, kind, '\t');
            std::getline(in, count, '\t');
            std::getline(in, value, '\t');
            if (!kind.empty()) mean[kind] = std::stod(value);
        }
        for (size_t k = 0; k < 5; ++k) {
            ASSERT_EQ(mean.count(names[k]), 1u) << names[k];
            EXPECT_NEAR(c.family.centre[k], mean[names[k]], 0.051) << c.file << " " << names[k];
        }
    }
}

}  // namespace
