// What an import keeps of a file while it reads it: the records of its good rows (no more
// than a log holds) and twenty of its bad lines with a count of the rest, whatever the
// length of the file.
#include <gtest/gtest.h>

#include <string>

#include "exchange/import.h"
#include "files/log_file.h"

namespace {

const std::string lubelogger_header = "Date,Odometer,FuelConsumed,Cost,IsFillToFull,Notes\n";

std::string fill_rows(int rows, const char* odometer_suffix = ".5") {
    std::string text = lubelogger_header;
    for (int i = 0; i < rows; ++i)
        text += "2023-01-10," + std::to_string(10000 + i) + odometer_suffix + ",10,45.00,True,\n";
    return text;
}

TEST(ImportReading, AFileOfBadRowsKeepsTwentyOfThemAndCountsTheRest) {
    ImportedFile file = read_import_file(fill_rows(100000, "O5"), ImportSettings{});
    EXPECT_TRUE(file.fills.empty());
    EXPECT_EQ(file.problems.size(), 100000u);
    ASSERT_EQ(file.problems.first().size(), LineNotes::kept);
    for (size_t i = 0; i < LineNotes::kept; ++i) {
        EXPECT_EQ(file.problems.first()[i].line, static_cast<int>(i) + 2);
        EXPECT_EQ(file.problems.first()[i].text, "odometer \"" + std::to_string(10000 + i) + "O5\" is not a number");
    }
}

TEST(ImportReading, RowsBeyondWhatALogHoldsAreRefusedNotKept) {
    const int rows = static_cast<int>(max_log_records) + 3;
    ImportedFile file = read_import_file(fill_rows(rows), ImportSettings{});
    EXPECT_EQ(file.fills.size(), static_cast<size_t>(max_log_records));
    EXPECT_EQ(file.fills.back().line, static_cast<int>(max_log_records) + 1);
    ASSERT_EQ(file.problems.size(), 3u);
    EXPECT_EQ(file.problems.first()[0].line, static_cast<int>(max_log_records) + 2);
    EXPECT_EQ(file.problems.first()[0].text,
              "a fuel log holds 32,767 records and the file brings more fill-ups: import it in parts");
    ImportPlan plan = plan_import(std::move(file), nullptr, nullptr);
    EXPECT_TRUE(plan.fills.empty());
    EXPECT_FALSE(plan.problems.empty());
}

// The checks against the log come after the reading, in date order: their notes join the
// reading's in line order, the twenty lowest kept, notes of one line as they came.
TEST(ImportReading, NotesThatComeOutOfOrderKeepTheLowestLines) {
    LineNotes notes;
    for (int line = 40; line >= 1; --line) notes.push_back({line, "late " + std::to_string(line)});
    notes.push_back({3, "second of line 3"});
    notes.push_back({99, "beyond"});
    EXPECT_EQ(notes.size(), 42u);
    ASSERT_EQ(notes.first().size(), 20u);
    std::vector<std::string> texts;
    for (const LineNote& note : notes) texts.push_back(note.text);
    EXPECT_EQ(texts[0], "late 1");
    EXPECT_EQ(texts[2], "late 3");
    EXPECT_EQ(texts[3], "second of line 3");
    EXPECT_EQ(texts[19], "late 19");
}

}  // namespace
