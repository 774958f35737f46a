/*
 * Checks how the DOS client functions turn registers into results. The fixture puts a hook in the
 * place of DOS that records each call and then gives a fixed answer, so a test sets the answer
 * with AnswerWith, calls the client, and looks at the result or at the recorded registers.
 */
#include "frame/dos_client.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame/find_record.h"
#include "support/test_session.h"

namespace kesto {
namespace {

// How DOS answers a call: carry and AX, as the registers carry them back.
struct Answer {
    bool carry = false;
    uint16_t ax = 0;
};

struct ClientFixture : ::testing::Test {
    testing::TestSession t;
    std::vector<DosRegisters> calls;

    void AnswerWith(Answer answer) {
        // The registers are copied before the answer overwrites AX, so calls holds what the client
        // asked. The list is not cleared when a new answer is set.
        t.host().dos = [this, answer](DosRegisters& r) {
            calls.push_back(r);
            r.carry = answer.carry;
            r.ax = answer.ax;
        };
    }
};

const uint8_t kPath[] = "C:\\A.TXT";

// AX means two things: with carry clear 7 is the value, with carry set 2 is the error
// FileNotFound. CloseFile and DeleteFile return only the error, so the 7 is no failure to them.
TEST_F(ClientFixture, CarryGivesTheErrorInAxAndNoValue) {
    struct Row {
        const char* name;
        Answer answer;
        DosError error;
        uint16_t value;
    };
    const Row rows[] = {
        {"done", {false, 7}, DosError::None, 7},
        {"file not found", {true, 2}, DosError::FileNotFound, 0},
        {"access denied", {true, 5}, DosError::AccessDenied, 0},
        {"invalid function", {true, 1}, DosError::InvalidFunction, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnswerWith(row.answer);
        for (DosResult<uint16_t> result : {OpenForReading(t.session(), kPath), CreateFile(t.session(), kPath),
                                           CreateReplacement(t.session(), kPath)}) {
            EXPECT_EQ(result.Ok(), row.error == DosError::None);
            EXPECT_EQ(result.Error(), row.error);
            if (result.Ok()) {
                EXPECT_EQ(*result, row.value);
            }
        }
        EXPECT_EQ(CloseFile(t.session(), 5), row.error);
        EXPECT_EQ(DeleteFile(t.session(), kPath), row.error);
    }
}

// An answer of 600 for a 512-byte buffer is cut to 512, so code that trusts the count stays within
// the buffer.
TEST_F(ClientFixture, ReadNeverReportsMoreThanAsked) {
    AnswerWith({false, 600});
    uint8_t buffer[512];
    DosResult<uint16_t> read = ReadHandle(t.session(), 5, buffer, sizeof buffer);
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(*read, 512);
}

// DOS reports a bad drive here by AX = 0xFFFF alone, so testing carry would miss it.
TEST_F(ClientFixture, FreeSpaceOfAnUnknownDriveIsInvalidDriveWithoutCarry) {
    AnswerWith({false, 0xFFFF});
    EXPECT_EQ(DiskFree(t.session(), 3).Error(), DosError::InvalidDrive);
}

// Function 0x1A tells DOS where the search record lies. It has to come before both 0x4E and 0x4F,
// which gives the four calls 1A, 4E, 1A, 4F.
TEST_F(ClientFixture, EverySearchNamesItsRecordFirst) {
    AnswerWith({false, 0});
    uint8_t record[find_record::kSize] = {};
    ASSERT_EQ(SearchFirst(t.session(), record, kPath, 0x10), DosError::None);
    ASSERT_EQ(SearchNext(t.session(), record), DosError::None);
    ASSERT_EQ(calls.size(), 4u);
    for (size_t i = 0; i < calls.size(); i += 2) {
        EXPECT_EQ(calls[i].Ah(), 0x1A);
        EXPECT_EQ(calls[i].dsDx, record);
    }
    EXPECT_EQ(calls[1].Ah(), 0x4E);
    EXPECT_EQ(calls[1].cx, 0x10);
    EXPECT_EQ(calls[3].Ah(), 0x4F);
}

}  // namespace
}  // namespace kesto
