// A tembril job run in process, for the tests that force the searches' paths
// through their settings and compare every file with the plain run.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "modelling/run.h"
#include "nucleotide/state.h"
#include "runtime/fatal.h"
#include "support/test_support.h"

namespace testsupport {

// The files a job writes (the library left out), by name.
using JobFiles = std::map<std::string, std::string>;

// The text of a library made by the repository's library tool: `name`
// followed by the tool's options.
inline std::string tool_library(const std::string& name, const std::string& options) {
    ScratchDir tool;
    const RunResult made = run_command(
        tool, "'" + program_path("make_backbone_library") + "' " + name + " " + options);
    EXPECT_EQ(made.status, 0) << made.err;
    return tool.read(name);
}

// Runs tembril in process in a fresh folder holding "data.in" and the library
// file `lib_name` with text `lib`, its console kept off the test's output;
// status is tembril's, or -1 when it stopped with an error.
inline JobFiles run_tembril_in_process(const std::string& data_in, const std::string& lib_name,
                                       const std::string& lib, int& status) {
    ScratchDir dir;
    dir.write("data.in", data_in);
    dir.write(lib_name, lib);
    {
        InDir in(dir);
        std::fflush(stdout);
        const int saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        auto state = std::make_unique<nucleotide::ModellingState>();
        try {
            status = modelling::TEMBRIL(*state);
        } catch (const rt::FatalError&) {
            status = -1;
        }
        std::fflush(stdout);
        dup2(saved, 1);
        close(null);
        close(saved);
    }
    JobFiles files;
    for (const std::string& f : dir.files())
        if (f != lib_name) files[f] = dir.read(f);
    return files;
}

// Every file of the plain run written by the other run with the same bytes,
// and no file more.
inline void expect_same_files(const JobFiles& plain, const JobFiles& other) {
    ASSERT_EQ(other.size(), plain.size());
    for (const auto& [name, text] : plain) {
        const auto it = other.find(name);
        ASSERT_NE(it, other.end()) << name;
        EXPECT_TRUE(it->second == text) << name << " differs";
    }
}

// A duplex at fibre steps with the main job's records.
inline std::string fibre_job(const std::string& title, const std::string& strand1,
                             const std::string& strand2, const std::string& lib_name) {
    const int n = static_cast<int>(strand1.size());
    char count[16];
    std::snprintf(count, sizeof count, "%4d", n);
    std::string data_in =
        title + "\n 2 0 1 1 2 0 0\n" + strand1 + "\n" + strand2 + "\n" + count + "   1   0\n";
    for (int k = 1; k <= n; ++k) {
        data_in += "pair  " + std::to_string(k) + "\n";
        data_in += "   3.38  36.00   0.00   0.00   0.00   0.00 1 0\n";
        data_in += "   0.00   0.00   0.00   0.00   0.00   0.00\n";
        data_in += "   0.00   0.00   0.00   0.00   0.00   0.00\n";
    }
    data_in += lib_name + "   5   1 300  50   2\n";
    data_in += " 10 10 0.10 10.0 0.10 10.0  0 0 0 1 0 0 0\n";
    return data_in;
}

}  // namespace testsupport
