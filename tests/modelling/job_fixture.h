// A tembril job for the modelling tests: its "data.in" is the text given (none
// by default) and its listing is the file "data.add" of a scratch folder.
#pragma once

#include <string>
#include <vector>

#include "modelling/data_in.h"
#include "runtime/files.h"
#include "runtime/records.h"
#include "support/test_support.h"

namespace testfixture {

struct Job {
    explicit Job(const std::string& data = "")
        : source(data), listing(4, dir.file("data.add")), job(source, listing) {}
    // The listing's lines so far.
    std::vector<std::string> listed() {
        listing.flush();
        return testsupport::lines_of(dir.read("data.add"));
    }
    testsupport::ScratchDir dir;
    rt::StringSource source;
    rt::OutputFile listing;
    modelling::JobFiles job;
};

}  // namespace testfixture
