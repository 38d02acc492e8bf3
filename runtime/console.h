// List-directed progress lines: one leading blank, texts as they are, integers
// right-justified in 12 columns; an item that would carry the line past 80
// columns starts a new line, again with one blank.
#pragma once

#include <cstdio>
#include <string>

namespace rt {

class ConsoleLine {
  public:
    ConsoleLine& text(const std::string& t) { return add(t); }
    ConsoleLine& integer(long long v);
    // The formatted line(s), separated by '\n', without a final line end.
    const std::string& str() const { return out_; }
    // Writes the line(s) to standard output.
    void print(std::FILE* to = stdout) const;

  private:
    ConsoleLine& add(const std::string& item);
    std::string out_ = " ";
    size_t line_len_ = 1;
};

}  // namespace rt
