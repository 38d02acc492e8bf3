// tembril's start: the two files of the run, the title block and the control line.
#include "tembril_helpers.h"

namespace {

using namespace tembriltest;

// A complete small job: one G-C pair of zero parameters, bases only.
std::vector<std::string> job_after_title() {
    std::vector<std::string> l = {control(2, 0, 1, 0, 2, 0, 0), "G", "C", counts(1, 1, 0)};
    append(l, pair_block({0, 0, 0, 0, 0, 0}));
    return l;
}

std::vector<std::string> with_title(const std::vector<std::string>& titles) {
    std::vector<std::string> l = titles;
    append(l, job_after_title());
    return l;
}

TEST(TembrilStart, MissingDataInIsFileNotFoundOnUnitOne) {
    ScratchDir dir;
    RunResult r = testsupport::run_in(dir, "tembril");
    EXPECT_EQ(r.status, 29);
    EXPECT_EQ(r.err, "severe (29): file not found, unit 1, file " + full(dir, "data.in") + "\n");
    EXPECT_FALSE(dir.exists("data.add"));
}

TEST(TembrilStart, ExistingListingIsNeverOverwritten) {
    ScratchDir dir;
    const std::string data_in = crlf(with_title({title("duplex")}));
    dir.write("data.in", data_in);
    dir.write("data.add", "an earlier listing\n");
    RunResult r = testsupport::run_in(dir, "tembril");
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(r.err, "severe (10): cannot overwrite existing file, unit 4, file " +
                         full(dir, "data.add") + "\n");
    EXPECT_EQ(dir.read("data.add"), "an earlier listing\n");
    EXPECT_EQ(dir.read("data.in"), data_in);
    EXPECT_FALSE(dir.exists("data.pdb"));
    EXPECT_EQ(r.out, "");
}

struct TitleCase {
    const char* what;
    std::vector<std::string> titles;  // as written in "data.in"
    std::vector<std::string> echoed;  // expected first listing lines (80 columns each)
};

class TembrilTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TembrilTitle, EchoedInEightyColumnsThenTheControlLine) {
    const TitleCase& c = GetParam();
    ScratchDir dir;
    RunResult r = run_job(dir, with_title(c.titles));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> listing = lines_of(dir.read("data.add"));
    ASSERT_GT(listing.size(), c.echoed.size());
    for (size_t i = 0; i < c.echoed.size(); ++i) {
        EXPECT_EQ(listing[i], c.echoed[i]) << "title line " << i + 1;
        EXPECT_EQ(listing[i].size(), 80u);
    }
    // The control line follows, echoed in its 7I2 layout.
    EXPECT_EQ(listing[c.echoed.size()], control(2, 0, 1, 0, 2, 0, 0));
    // Every listing line ends with CR LF.
    const std::string raw = dir.read("data.add");
    EXPECT_EQ(raw.substr(0, 82), listing[0] + "\r\n");
}

const std::string kEighty = std::string(79, '=') + "*";  // "*" in column 80 only

INSTANTIATE_TEST_SUITE_P(
    Blocks, TembrilTitle,
    ::testing::Values(TitleCase{"one line, blank column 76", {"CG duplex"}, {A("CG duplex", 80)}},
                      TitleCase{"two lines, the first continued",
                                {title("first", true), kEighty},
                                {title("first", true) + X(4), kEighty}},
                      TitleCase{
                          "three lines, text after the star kept",
                          {title("a", true) + "keep", title("b", true) + "1234", "c"},
                          {title("a", true) + "keep", title("b", true) + "1234", A("c", 80)}}),
    [](const ::testing::TestParamInfo<TitleCase>& i) { return "case" + std::to_string(i.index); });

TEST(TembrilStart, ControlLineReadAsSevenTwoColumnFields) {
    // Blank fields read 0 and are echoed as 0; the window start 0 is "off".
    ScratchDir dir;
    std::vector<std::string> l = {title("controls"), " 2   1   2", "G", "C", counts(1, 1, 0)};
    append(l, pair_block({0, 0, 0, 0, 0, 0}));
    RunResult r = run_job(dir, l);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> listing = lines_of(dir.read("data.add"));
    ASSERT_GE(listing.size(), 2u);
    EXPECT_EQ(listing[1], control(2, 0, 1, 0, 2, 0, 0));
}

TEST(TembrilStart, LetterInControlLineIsConversionErrorNamingDataIn) {
    ScratchDir dir;
    RunResult r = run_job(dir, {title("bad"), " 2 0 x 0 2 0 0"});
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err,
              "severe (64): input conversion error, unit 1, file " + full(dir, "data.in") + "\n");
    // A stop on a mistake in "data.in" leaves no listing to block the rerun.
    EXPECT_FALSE(dir.exists("data.add"));
}

TEST(TembrilStart, EndOfDataInWhereARecordIsExpected) {
    ScratchDir dir;
    RunResult r = run_job(dir, {title("only a title", true)});
    EXPECT_EQ(r.status, 24);
    EXPECT_EQ(r.err,
              "severe (24): end-of-file during read, unit 1, file " + full(dir, "data.in") + "\n");
}

}  // namespace

namespace {

// A negative FLPDB chooses PDB input without a pass number: the name list has no
// entry for it, and the run ends with the bounds error after the control line.
TEST(TembrilStart, NegativePdbFlagEndsWithTheBoundsError) {
    ScratchDir dir;
    std::vector<std::string> l = {tembriltest::title("negative PDB flag"),
                                  tembriltest::control(2, -1, 0, 0, 0, 0, 0),
                                  "x.pdb                                 1"};
    RunResult r = tembriltest::run_job(dir, l);
    EXPECT_EQ(r.status, 161);
    EXPECT_EQ(r.err, "severe (161): Program Exception - array bounds exceeded\n");
    EXPECT_FALSE(dir.exists("data.add"));
}

}  // namespace
