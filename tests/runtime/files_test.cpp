// Files on their channels: inputs must exist, outputs are created exclusively,
// lines are written with CR LF and read with CR LF or LF; the error lines name
// the channel and the full path.
#include "runtime/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include <sys/stat.h>

#include "runtime/fatal.h"
#include "support/fatal_errors.h"
#include "support/test_support.h"

namespace {

using testsupport::error_of;

using testsupport::InDir;
using testsupport::ScratchDir;

std::string canonical_dir(const ScratchDir& d) {
    return std::filesystem::canonical(d.path()).string();
}

TEST(InputFile, MissingIsError29WithFullPath) {
    ScratchDir d;
    InDir in(d);
    const auto e = error_of([] { rt::InputFile f(1, "data.in"); });
    EXPECT_EQ(e.number(), 29);
    EXPECT_EQ(e.text(), "file not found, unit 1, file " + canonical_dir(d) + "/data.in");
    EXPECT_EQ(e.line(),
              "severe (29): file not found, unit 1, file " + canonical_dir(d) + "/data.in");
}

TEST(InputFile, AFolderIsNoInputFile) {
    ScratchDir d;
    InDir in(d);
    std::filesystem::create_directory("data.in");
    EXPECT_EQ(error_of([] { rt::InputFile f(1, "data.in"); }).number(), 29);
}

TEST(InputFile, ReadsBothLineEnds) {
    ScratchDir d;
    d.write("crlf.in", "   1.50  12\r\nsecond\r\n\r\nlast");
    d.write("lf.in", "   1.50  12\nsecond\n\nlast\n");
    InDir in(d);
    for (const char* name : {"crlf.in", "lf.in"}) {
        rt::InputFile f(3, name);
        const auto r = rt::read_record(f, "F7.2,I4");
        EXPECT_FLOAT_EQ(std::get<float>(r[0]), 1.5f) << name;
        EXPECT_EQ(std::get<int>(r[1]), 12) << name;
        EXPECT_EQ(f.next_line(), "second") << name;
        EXPECT_EQ(f.next_line(), "") << name;
        EXPECT_EQ(f.next_line(), "last") << name;
        std::string line;
        EXPECT_FALSE(f.try_next_line(line)) << name;
        f.rewind();  // a file read twice starts again at its first line
        EXPECT_EQ(f.next_line(), "   1.50  12") << name;
    }
}

// Lines read as views of the file's buffer: the same lines as next_line,
// however long, with NUL bytes kept and no line end; the end of the file is
// the end-of-file error.
TEST(InputFile, LinesAsViews) {
    ScratchDir d;
    const std::string wide(10000, '7');
    const std::string with_nul("a\0b", 3);
    d.write("lib.in", "first\r\n" + wide + "\r\n" + with_nul + "\n\r\nlast");
    InDir in(d);
    rt::InputFile f(3, "lib.in");
    EXPECT_EQ(f.next_view(), "first");
    EXPECT_EQ(f.next_line(), wide);
    EXPECT_EQ(f.next_view(), with_nul);
    EXPECT_EQ(f.next_view(), "");
    std::string_view view;
    ASSERT_TRUE(f.try_next_view(view));
    EXPECT_EQ(view, "last");
    EXPECT_FALSE(f.try_next_view(view));
    EXPECT_TRUE(view.empty());
    EXPECT_EQ(error_of([&] { f.next_view(); }).line(),
              "severe (24): end-of-file during read, unit 3, file " + canonical_dir(d) + "/lib.in");
    f.rewind();
    EXPECT_EQ(f.next_view(), "first");
    EXPECT_EQ(f.next_view(), wide);
}

// The rest of a file after the lines read: every byte as the file holds it
// (line ends, NUL bytes, a last line without its end), for a file mapped and
// for a named pipe read to its end; the file is then at its end.
TEST(InputFile, RestOfTheFileAfterTheLinesRead) {
    ScratchDir d;
    const std::string rest = std::string("block\r\n12 34 5678\n\0x\n", 22) + std::string(70000, '9');
    d.write("lib.in", "head\r\n" + rest);
    d.write("one.in", "head\n");
    InDir in(d);
    {
        rt::InputFile f(3, "lib.in");
        EXPECT_EQ(f.next_view(), "head");
        const std::string_view got = f.rest();
        EXPECT_EQ(got, rest);
        std::string_view view;
        EXPECT_FALSE(f.try_next_view(view));
        EXPECT_TRUE(f.rest().empty());
        EXPECT_EQ(got, rest);  // still valid until the file is closed
    }
    {
        rt::InputFile f(3, "one.in");
        EXPECT_EQ(f.next_view(), "head");
        EXPECT_TRUE(f.rest().empty());
    }
    ASSERT_EQ(::mkfifo("pipe.in", 0600), 0);
    std::thread writer([&] {
        std::FILE* w = std::fopen("pipe.in", "wb");
        if (!w) return;
        const std::string text = "head\n" + rest;
        std::fwrite(text.data(), 1, text.size(), w);
        std::fclose(w);
    });
    {
        rt::InputFile f(3, "pipe.in");
        EXPECT_EQ(f.next_view(), "head");
        EXPECT_EQ(f.rest(), rest);
    }
    writer.join();
}

TEST(InputFile, EndOfFileAndConversionErrorsNameTheFile) {
    ScratchDir d;
    d.write("data.in", "  12\r\n  1X\r\n");
    InDir in(d);
    const std::string path = canonical_dir(d) + "/data.in";
    rt::InputFile f(1, "data.in");
    EXPECT_EQ(std::get<int>(rt::read_record(f, "I4")[0]), 12);
    auto e = error_of([&] { rt::read_record(f, "I4"); });
    EXPECT_EQ(e.number(), 64);
    EXPECT_EQ(e.line(), "severe (64): input conversion error, unit 1, file " + path);
    e = error_of([&] { rt::read_record(f, "I4"); });
    EXPECT_EQ(e.number(), 24);
    EXPECT_EQ(e.line(), "severe (24): end-of-file during read, unit 1, file " + path);
}

TEST(InputFile, PathIsFixedWhenOpened) {
    ScratchDir d, elsewhere;
    d.write("lib.in", "");
    const std::string path = canonical_dir(d) + "/lib.in";
    rt::InputFile f;
    {
        InDir in(d);
        f.open(3, "lib.in");
    }
    InDir other(elsewhere);
    EXPECT_EQ(f.origin().path, path);
    EXPECT_EQ(f.name(), "lib.in");
    EXPECT_EQ(error_of([&] { f.next_line(); }).text(),
              "end-of-file during read, unit 3, file " + path);
}

TEST(OutputFile, LinesEndWithCrLf) {
    ScratchDir d;
    InDir in(d);
    {
        rt::OutputFile o(4, "data.add");
        o.line("first");
        o.line("");
        o.line("a\nb");  // an embedded line end separates two lines
        o.record("I4,/,F6.2", {7, 1.5f});
        o << "last";
    }
    EXPECT_EQ(d.read("data.add"), "first\r\n\r\na\r\nb\r\n   7\r\n  1.50\r\nlast\r\n");
}

TEST(OutputFile, ExistingOutputIsError10AndStaysUntouched) {
    ScratchDir d;
    const std::string before = "old listing\r\nkept as it is\r\n";
    d.write("data.add", before);
    InDir in(d);
    const auto e = error_of([] {
        rt::OutputFile o(4, "data.add");
        o.line("must never arrive");
    });
    EXPECT_EQ(e.number(), 10);
    EXPECT_EQ(e.line(), "severe (10): cannot overwrite existing file, unit 4, file " +
                            canonical_dir(d) + "/data.add");
    EXPECT_EQ(d.read("data.add"), before);
}

TEST(OutputFile, ReplaceAndAppend) {
    ScratchDir d;
    d.write("data001.pdb", "old\r\n");
    InDir in(d);
    {
        rt::OutputFile o(2, "data001.pdb", rt::OutputFile::Mode::Replace);
        o.line("new");
    }
    EXPECT_EQ(d.read("data001.pdb"), "new\r\n");
    {
        rt::OutputFile o(2, "data001.pdb", rt::OutputFile::Mode::Append);
        o.line("more");
    }
    EXPECT_EQ(d.read("data001.pdb"), "new\r\nmore\r\n");
    EXPECT_EQ(
        error_of([] { rt::OutputFile o(2, "absent.pdb", rt::OutputFile::Mode::Append); }).number(),
        29);
    EXPECT_FALSE(d.exists("absent.pdb"));
}

TEST(OutputFile, WrittenLinesStayWhenAnErrorStopsTheProgram) {
    ScratchDir d;
    InDir in(d);
    const auto e = error_of([] {
        rt::OutputFile o(4, "data.add");
        o.line("written before the stop");
        rt::InputFile missing(1, "data.in");
    });
    EXPECT_EQ(e.number(), 29);
    EXPECT_EQ(d.read("data.add"), "written before the stop\r\n");
}

// A file that cannot be made for another cause than its existence names the
// cause; nothing is created.
TEST(OutputFile, CannotCreateIsError30WithTheCause) {
    ScratchDir d;
    InDir in(d);
    std::filesystem::create_directory("taken");
    const std::string here = canonical_dir(d);
    struct Case {
        const char* name;
        rt::OutputFile::Mode mode;
        std::string line;
    };
    const Case cases[] = {
        {"missing/f20lib", rt::OutputFile::Mode::CreateNew,
         "severe (30): cannot create file, no such folder, unit 9, file " + here +
             "/missing/f20lib"},
        {"missing/data001.pdb", rt::OutputFile::Mode::Replace,
         "severe (30): cannot create file, no such folder, unit 9, file " + here +
             "/missing/data001.pdb"},
        {"taken", rt::OutputFile::Mode::Replace,
         "severe (30): cannot create file, a folder of that name exists, unit 9, file " + here +
             "/taken"},
        {"taken", rt::OutputFile::Mode::CreateNew,
         "severe (10): cannot overwrite existing file, unit 9, file " + here + "/taken"},
    };
    for (const Case& c : cases) {
        const auto e = error_of([&] { rt::OutputFile o(9, c.name, c.mode); });
        EXPECT_EQ(e.line(), c.line) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists("missing"));
}

// A held file: its absence is checked at once, its lines arrive when another
// output is opened or it is closed, and an error stop before that leaves none.
TEST(OutputFile, HeldFileIsMadeOnlyOnceTheRunGoesOn) {
    using Mode = rt::OutputFile::Mode;
    ScratchDir d;
    InDir in(d);
    {
        rt::OutputFile o(4, "data.add", Mode::Held);
        o.line("title");
        EXPECT_TRUE(o.is_open());
        EXPECT_FALSE(d.exists("data.add"));
        o.line("a\nb");
        rt::OutputFile other(2, "data.pdb");  // the held file comes first
        EXPECT_TRUE(d.exists("data.add"));
        o.flush();
        EXPECT_EQ(d.read("data.add"), "title\r\na\r\nb\r\n");
        o.line("after");
    }
    EXPECT_EQ(d.read("data.add"), "title\r\na\r\nb\r\nafter\r\n");

    {
        rt::OutputFile o(4, "short.add", Mode::Held);
        o.line("closed before any other output");
        o.close();
    }
    EXPECT_EQ(d.read("short.add"), "closed before any other output\r\n");

    const auto e = error_of([] {
        rt::OutputFile o(4, "stopped.add", Mode::Held);
        o.line("never arrives");
        rt::InputFile missing(1, "data.in");
    });
    EXPECT_EQ(e.number(), 29);
    EXPECT_FALSE(d.exists("stopped.add"));

    // An existing file is the open error at once, and stays as it was.
    EXPECT_EQ(error_of([] { rt::OutputFile o(4, "data.add", Mode::Held); }).number(), 10);
    EXPECT_EQ(d.read("data.add"), "title\r\na\r\nb\r\nafter\r\n");
}

TEST(Files, Exists) {
    ScratchDir d;
    d.write("here", "");
    InDir in(d);
    EXPECT_TRUE(rt::file_exists("here"));
    EXPECT_FALSE(rt::file_exists("gone"));
}

}  // namespace
