// The job description "data.in" (channel 1) and the listing "data.add" (channel 4):
// read a record of "data.in" by its layout, and echo it to the listing in the same layout.
#pragma once

#include <string>
#include <vector>

#include "runtime/files.h"
#include "runtime/records.h"

namespace modelling {

// The record source and the listing of one run. Phases read their records
// through it; tests give it a StringSource and a listing file of their own.
class JobFiles {
  public:
    JobFiles(rt::RecordSource& data, rt::OutputFile& listing) : data_(data), listing_(listing) {}
    rt::RecordSource& data() { return data_; }
    rt::OutputFile& listing() { return listing_; }

    // Reads one record by its layout.
    std::vector<rt::Value> read(std::string_view format) { return rt::read_record(data_, format); }
    // Reads one record and echoes it with the same layout.
    std::vector<rt::Value> read_echo(std::string_view format);
    // Reads a one-line record into `values`, or returns false at the end of the file.
    bool try_read(std::string_view format, std::vector<rt::Value>& values);
    // Reads one whole line (text records); the end of the file is the end-of-file error.
    std::string line() { return data_.next_line(); }
    // Writes a listing line.
    void list(const std::string& text) { listing_.line(text); }
    void list(std::string_view format, const std::vector<rt::Value>& values) {
        listing_.record(format, values);
    }

  private:
    rt::RecordSource& data_;
    rt::OutputFile& listing_;
};

}  // namespace modelling
