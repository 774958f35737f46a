/*
 * Builds the block of preformatted statistics text in host memory, taking what figures it can from
 * a user record. Text is placed through one right-aligning helper, which sets only the characters
 * it has, so both writers blank their area before placing digits. The full writer reuses the
 * single-number writer, so that field looks the same whichever one ran last.
 */
#include "platform/host/stats_texts.h"

#include <cstdio>
#include <string>

#include "platform/host/host_info_table.h"

namespace kesto::host {

namespace {

// Text longer than the field loses its front: "123456" in width 5 leaves "23456". Shorter text
// starts further right: "42" in width 5 at offset 0x1C starts at 0x1F, and the cells before it are
// left untouched.
void Field(HostMemory& memory, FarPtr at, uint16_t offset, int width, const std::string& text) {
    size_t n = text.size() < static_cast<size_t>(width) ? text.size() : static_cast<size_t>(width);
    uint16_t start = static_cast<uint16_t>(offset + width - static_cast<int>(n));
    for (size_t i = 0; i < n; ++i)
        memory.SetByte(at + static_cast<uint16_t>(start + i), static_cast<uint8_t>(text[text.size() - n + i]));
}

constexpr int kNextCallWidth = 10;

void Number(HostMemory& memory, FarPtr at, uint16_t offset, int width, uint32_t value) {
    Field(memory, at, offset, width, std::to_string(value));
}

}  // namespace

HostStatistics StatisticsFromSysop(const UserRecord& sysop) {
    ConstUserRecordView view = sysop.View();
    HostStatistics figures;
    figures.lastReadBySysop = view.LastMsgRead();
    LogonStamp last = view.LastOn();
    // Month 0 marks a stamp that was never set; leaving the optional empty makes the writer show
    // "never".
    if (last.date.month != 0) figures.sysopLastOn = last;
    figures.nextCallNumber = view.TotalCallerNumber() + 1;
    return figures;
}

void WriteNextCallNumber(HostMemory& memory, FarPtr at, uint32_t number) {
    // Without blanking, digits of a longer earlier number would stay in front of a shorter one.
    memory.Fill(at + statstext::kNextCallNumber, kNextCallWidth, ' ');
    Number(memory, at, statstext::kNextCallNumber, kNextCallWidth, number);
}

void WriteStatsTexts(HostMemory& memory, FarPtr at, const HostStatistics& figures) {
    using namespace statstext;
    memory.Fill(at, kStatsTextBytes, ' ');
    Number(memory, at, kTotalMessages, 5, figures.totalMessages);
    Number(memory, at, kLastMessage, 5, figures.lastMessage);
    Number(memory, at, kLastReadBySysop, 5, figures.lastReadBySysop);
    Number(memory, at, kDeletedMessages, 5, figures.deletedMessages);
    Number(memory, at, kLeftSinceThen, 5, figures.leftSinceThen);
    WriteNextCallNumber(memory, at, figures.nextCallNumber);
    Number(memory, at, kCallsSinceLogon, 5, figures.callsSinceSysopLogon);
    if (figures.sysopLastOn) {
        const LogonStamp& s = *figures.sysopLastOn;
        char text[20];
        // Each part is cut to two digits, so the text fills the 14 columns exactly; a year stored
        // as 124 prints as 24.
        std::snprintf(text, sizeof text, "%02u/%02u/%02u %02u:%02u", s.date.month % 100u, s.date.day % 100u,
                      s.date.yearSince1900 % 100u, s.time1 % 100u, s.time2 % 100u);
        Field(memory, at, kSysopLastOn, 14, text);
    } else {
        Field(memory, at, kSysopLastOn, 14, "never");
    }
}

}  // namespace kesto::host
