// The request log: values that cannot forge lines, a file that cannot fill
// the disk.
#include "LaundryTestSupport.h"
#include "RequestLog.h"

#include <fstream>

namespace laundry::test {
namespace {

// EscapeLogValue and EscapeLogText differ only on the plain space, which the value form writes as
// \x20 so a value stays one space-free token in a key=value line. Both forms write line breaks,
// the escape byte and bytes that are not valid UTF-8 as uppercase \xHH. Both double a backslash,
// so a literal "\x0A" in the input cannot be mistaken for an escaped newline. Valid multi-byte
// UTF-8 passes through unchanged.
TEST(RequestLogTest, ValuesAreEscapedWhereTheyCouldMisleadAReaderOrATerminal) {
    const struct {
        std::string in, value, text;
    } cases[] = {
        {"NSL", "NSL", "NSL"},
        {"a b", "a\\x20b", "a b"},
        {"a\nb\r", "a\\x0Ab\\x0D", "a\\x0Ab\\x0D"},
        {"\x1b[2J", "\\x1B[2J", "\\x1B[2J"},
        {"back\\slash", "back\\\\slash", "back\\\\slash"},
        {"caf\xc3\xa9", "caf\xc3\xa9", "caf\xc3\xa9"},     // UTF-8 stays readable
        {"\xc2\x9b" "2J", "\\xC2\\x9B2J", "\\xC2\\x9B2J"},  // a C1 control does not
        {"\xff\xc3", "\\xFF\\xC3", "\\xFF\\xC3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(EscapeLogValue(c.in), c.value);
        EXPECT_EQ(EscapeLogText(c.in), c.text);
    }
}

TEST(RequestLogTest, FileIsRotatedBySizeAndOldOnesAreDropped) {
    TempDir dir;
    const std::string path = dir.File("requests.log");
    {
        // The limits work out as at most 100 bytes per file with two rotated files kept, as the
        // checks below show. The sink lives in its own block so it is destroyed before any file is
        // read back.
        RotatingFileLogSink sink(path, 100, 2);
        for (int i = 0; i < 20; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "line %02d %019d\n", i, 0);  // 28 bytes
            sink.Line(line);
        }
    }
    auto read = [](const std::string& file) {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // Three lines fit in 100 bytes: 18, 19 now; 15-17 and 12-14 before.
    EXPECT_EQ(read(path).substr(0, 7), "line 18");
    EXPECT_EQ(read(path + ".1").substr(0, 7), "line 15");
    EXPECT_EQ(read(path + ".2").substr(0, 7), "line 12");
    EXPECT_FALSE(std::filesystem::exists(path + ".3"));
    for (const auto& file : {path, path + ".1", path + ".2"}) {
        EXPECT_LE(std::filesystem::file_size(file), 100u) << file;
    }
}

}  // namespace
}  // namespace laundry::test
