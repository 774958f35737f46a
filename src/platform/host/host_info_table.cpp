#include "platform/host/host_info_table.h"

#include <cstring>
#include <string>

#include "frame/host_info.h"
#include "frame/module_header.h"
#include "frame/old_host_layout.h"

namespace kesto::host {

namespace {

// Places that are the same for every layout.
constexpr uint16_t kShutdownFlags = 0x0010;
constexpr uint16_t kTickCounter = 0x0020;
constexpr uint16_t kTable = 0x0100;
constexpr uint16_t kHostWords = 0x0300;
constexpr uint16_t kIndexFigures = 0x3200;
// Has to reach past the index figures at 0x3200 to 0x3203, since HostMemoryMap allocates just this
// much for the segment.
constexpr uint16_t kHostDataBytes = 0x3300;
constexpr uint16_t kRecordBase = 0x0012;  // the two bytes before a record belong to it
constexpr uint16_t kRecordStride = 0x50;
constexpr uint16_t kRecordUdataWord = 0x4A;  // in each record's stride, behind its fields
constexpr uint16_t kLineTableBytes = 0x2600;
// Counts from the code segment, so it does not collide with the full layout's clear text, which
// has the same offset in the host data.
constexpr uint16_t kIndexUserNameEntry = 0x0400;

// Blocks of a caller context that every layout takes from the table's
// first part.
constexpr uint16_t kSecurityBlock = 0x0200;
constexpr uint16_t kLineStatus = 0x0208;
constexpr uint16_t kTransferFlag = 0x0209;
constexpr uint16_t kTaskBlock = 0x0300;

// Older hosts' fixed places reach to their message buffers at about 0x38B6.
constexpr uint32_t kOldContextBytes = 0x3900;
constexpr uint32_t kFullContextBytes = 0x1000;

StatisticsBlock LayStatistics(uint16_t at, uint8_t editionLines) {
    const uint16_t perLine = static_cast<uint16_t>(editionLines + 1);
    StatisticsBlock b;
    uint16_t next = at;
    auto take = [&next](uint16_t bytes) {
        uint16_t here = next;
        next = static_cast<uint16_t>(next + bytes);
        return here;
    };
    b.longQuanta = take(10 * 2);
    b.longQuantaTags = take(10 * 2);
    // Steps over the spare words; without this call every later offset would be six bytes too low.
    take(3 * 2);
    b.idleTotal = take(4);
    b.diskTimes = take(static_cast<uint16_t>(perLine * 4));
    b.busyTimes = take(static_cast<uint16_t>(perLine * 4));
    b.respCounts = take(static_cast<uint16_t>(perLine * 2));
    b.respTimes = take(static_cast<uint16_t>(perLine * 2));
    b.turnCounts = take(static_cast<uint16_t>(perLine * 2));
    b.turnTimes = take(static_cast<uint16_t>(perLine * 2));
    b.thptCounts = take(static_cast<uint16_t>(perLine * 2));
    b.thptTimes = take(static_cast<uint16_t>(perLine * 2));
    b.restartWords = take(static_cast<uint16_t>(perLine * 2));
    // The first offset behind the block, not its last byte.
    b.end = next;
    return b;
}

// A full-layout host chooses compact places of its own.
void PlanFullLayout(HostInfoPlan& p, const HostSettings& settings) {
    // WriteHostInfo tests for this value before it names the movable places in the table.
    p.layoutVariant = 2;
    p.memoryControl = 0x0F80;
    p.statsText = 0x3000;
    p.clearText = 0x0400;
    p.hostIdText = 0xE000;
    // Counts all 97 records whatever the edition, so the statistics start at one place for every
    // edition: 0x12 + 97 * 0x50 = 0x1E62, rounded up to 0x1E70.
    uint16_t afterRecords = static_cast<uint16_t>(kRecordBase + kMaxLineRecords * kRecordStride);
    p.statistics = LayStatistics(static_cast<uint16_t>((afterRecords + 0x0F) & ~0x0F), settings.editionLines);
    p.perfParams = 0x2800;
    p.perfBlock = static_cast<uint16_t>(p.perfParams + 4);
    p.contextBytes = kFullContextBytes;
    p.menuName = 0x0210;
    p.connection = 0x0220;
    p.fallbackBps = 0x0224;
    // The place of a word that holds the task block's offset, not the block itself; HostMemoryMap
    // stores taskBlock there for each context it allocates.
    p.taskBlockPointer = 0x0228;
    p.overrideText = 0x0240;
    p.overrideFlags = static_cast<uint16_t>(p.overrideText + kOverrideFlagsDistance);
    // After the four override flags (0x027F to 0x0282): a waiting message
    // must not read as an override of the caller's name.
    p.messageBuffer = 0x0290;
    p.forcedLogoffValue = 0x6D01;
}

// An older host keeps its data where that release kept it.
void PlanOldLayout(HostInfoPlan& p, const HostSettings& settings) {
    const uint8_t lines = settings.editionLines;
    // Variant 1 needs both 64 lines and the setting; a 32-line host is variant 0 even when the
    // setting says 1.
    p.layoutVariant = lines == 64 && settings.oldLayoutVariant == 1 ? 1 : 0;
    // Variant 0 covers the smaller editions too, so the line count is tested again: only its
    // 64-line edition has the separate offset.
    p.memoryControl = p.layoutVariant == 0 && lines == 64 ? kVariant0MemoryControlOffset : 0x0F80;
    const OldHostValues& v = kOldHostValues[p.layoutVariant];
    p.statsText = static_cast<uint16_t>(kIndexFigures - v.statsTextDistance);
    // An edition without known values gets a default EditionValues instead of failing. An offset
    // of 0 means the host has no such item, and WriteHostInfo then skips it.
    EditionValues e = OldHostEdition(p.layoutVariant, lines).value_or(EditionValues{});
    p.clearText = e.clearTextOffset;
    p.hostIdText = e.hostIdTextOffset;
    p.perfParams = e.perfParamsOffset;
    p.perfBlock = e.perfBlockOffset;
    // The statistics follow the records of the edition's lines and a gap
    // of eight bytes per line and 100 more.
    uint16_t quanta = static_cast<uint16_t>((kRecordBase - 2) + (lines + 1) * kRecordStride + lines * 8 + 100);
    // For 64 lines the block starts at 0x10 + 65 * 0x50 + 64 * 8 + 100 = 0x16C4.
    p.statistics = LayStatistics(quanta, lines);
    p.contextBytes = kOldContextBytes;
    p.menuName = v.menuNameOffset;
    p.connection = v.connectionOffset;
    p.fallbackBps = v.fallbackBpsOffset;
    p.taskBlockPointer = v.taskBlockOffset;
    p.overrideText = v.overrideTextOffset;
    p.overrideFlags = static_cast<uint16_t>(v.overrideTextOffset + kOverrideFlagsDistance);
    p.messageBuffer = v.messageBufferOffset;
    p.forcedLogoffValue = v.forcedLogoffValue;
}

// The end byte goes directly behind the text, so the place needs room for one byte more than the
// text's length.
void SetText(HostMemory& memory, FarPtr at, const std::string& text, uint8_t end) {
    memory.Write(at, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    memory.SetByte(at + static_cast<uint16_t>(text.size()), end);
}

}  // namespace

// Fills in the places common to all hosts, then lets the host version pick the rest. Any version
// other than the full-layout one is planned as an older host.
HostInfoPlan PlanHostInfo(const HostSettings& settings) {
    HostInfoPlan p;
    p.hostDataBytes = kHostDataBytes;
    p.shutdownFlags = kShutdownFlags;
    p.tickCounter = kTickCounter;
    p.table = kTable;
    p.moduleCodeInfo = kHostWords;
    p.languageTextEnd = kHostWords + 0x10;
    p.stackedCodePages = kHostWords + 0x12;
    p.moduleUdataParas = kHostWords + 0x14;
    p.userDataParas = kHostWords + 0x16;
    p.sharedCodeEnd = kHostWords + 0x18;
    p.userlogHandle = kHostWords + 0x1A;
    p.indexEntrySize = kIndexFigures;
    p.indexEntryCount = kIndexFigures + 2;
    p.indexUserNameEntry = kIndexUserNameEntry;
    p.lineTableBytes = kLineTableBytes;
    p.lineRecordBase = kRecordBase;
    p.lineRecordSize = kRecordStride;
    p.lineUdataWordBase = kRecordBase + kRecordUdataWord;
    p.securityBlock = kSecurityBlock;
    p.lineStatus = kLineStatus;
    p.transferFlag = kTransferFlag;
    p.taskBlock = kTaskBlock;
    if (settings.hostVersion == kFullLayoutHostVersion) {
        PlanFullLayout(p, settings);
    } else {
        PlanOldLayout(p, settings);
    }
    return p;
}

// Expects the plan made from the same settings, because the edition's line count is read from the
// settings again here.
void WriteHostInfo(HostMemory& memory, const HostInfoPlan& plan, const HostSettings& settings,
                   const HostSegments& segments) {
    using namespace hostinfo;
    auto data = [&](uint16_t offset) { return FarPtr{offset, segments.hostData}; };
    auto code = [&](uint16_t offset) { return FarPtr{offset, segments.code}; };
    const FarPtr t = data(plan.table);

    // The words the table's pointers lead to.
    memory.SetWord(data(plan.memoryControl), segments.memoryTop);
    // At +2 the conventional-memory pages an index in expanded memory is
    // reached through, at +6 its pages there; both 0: the index is in
    // conventional memory.
    memory.SetWord(data(plan.memoryControl + 2), 0);
    memory.SetWord(data(plan.memoryControl + 6), 0);
    memory.SetWord(data(plan.moduleCodeInfo + 2), segments.moduleImage);
    // The language text ends where the option-module code begins, so both words hold the same
    // segment.
    memory.SetWord(data(plan.languageTextEnd), segments.moduleImage);
    memory.SetWord(data(plan.stackedCodePages), 0);
    memory.SetWord(data(plan.moduleUdataParas), header::kImageUdataParagraphs);
    // In paragraphs: 0x1000 bytes give 0x100, and an older host's 0x3900 give 0x390. Both sizes
    // are multiples of 16, so the division loses nothing.
    memory.SetWord(data(plan.userDataParas), static_cast<uint16_t>(plan.contextBytes / 16));
    memory.SetWord(data(plan.sharedCodeEnd), segments.sharedCodeEnd);
    memory.SetWord(data(plan.userlogHandle), 0);
    memory.SetWord(data(plan.indexEntrySize), 8);
    // The index has an entry size but no entries.
    memory.SetWord(data(plan.indexEntryCount), 0);
    memory.Fill(data(plan.statsText), kStatsTextBytes, ' ');

    memory.SetWord(t + kLineTableSegment, segments.lineTable);
    memory.SetWord(t + kLineUdataWordBase, plan.lineUdataWordBase);
    memory.SetWord(t + hostinfo::kLineRecordBase, plan.lineRecordBase);
    memory.SetWord(t + hostinfo::kLineRecordSize, plan.lineRecordSize);
    memory.SetWord(t + kLanguageTextStart, segments.languageText);
    memory.SetWord(t + kEditionLines, settings.editionLines);
    memory.SetWord(t + kCommBufferParas, segments.commBufferParas);
    memory.SetFar(t + kMemoryControlPtr, data(plan.memoryControl));
    memory.SetFar(t + kIndexEntrySizePtr, data(plan.indexEntrySize));
    memory.SetFar(t + kIndexEntryCountPtr, data(plan.indexEntryCount));
    memory.SetFar(t + kModuleCodeInfoPtr, data(plan.moduleCodeInfo));
    memory.SetFar(t + kLanguageTextEndPtr, data(plan.languageTextEnd));
    memory.SetFar(t + kStackedCodePagesPtr, data(plan.stackedCodePages));
    memory.SetFar(t + kModuleUdataParasPtr, data(plan.moduleUdataParas));
    memory.SetFar(t + kUserDataParasPtr, data(plan.userDataParas));
    memory.SetFar(t + kSharedCodeEndPtr, data(plan.sharedCodeEnd));
    // The one far pointer here that leads into the code segment instead of the host data.
    memory.SetFar(t + kIndexUserNamePtr, code(plan.indexUserNameEntry));
    memory.SetFar(t + kUserlogHandlePtr, data(plan.userlogHandle));
    // These four are bare offsets. The shutdown flags count from the host data segment, the other
    // three from a line's caller context.
    memory.SetWord(t + kSecurityBlockOffset, plan.securityBlock);
    memory.SetWord(t + kLineStatusOffset, plan.lineStatus);
    memory.SetWord(t + kShutdownFlagsOffset, plan.shutdownFlags);
    memory.SetWord(t + kTransferFlagOffset, plan.transferFlag);

    // For an older host these words stay unwritten, as the module has its own fixed values for
    // them. The plan still carries the places, because HostMemoryMap uses them.
    if (plan.layoutVariant == 2) {
        memory.SetWord(t + kStatsTextOffset, plan.statsText);
        memory.SetWord(t + kStatsTextSegment, segments.hostData);
        // Only the start of the statistics is given; the offsets behind it follow from the order
        // in LayStatistics and the edition's line count.
        memory.SetWord(t + kLongQuantaOffset, plan.statistics.longQuanta);
        memory.SetWord(t + kOverrideTextOffset, plan.overrideText);
        memory.SetWord(t + kOverrideFlagsOffset, plan.overrideFlags);
        memory.SetWord(t + kMenuNameOffset, plan.menuName);
        memory.SetWord(t + kConnectionOffset, plan.connection);
        memory.SetWord(t + kFallbackBpsOffset, plan.fallbackBps);
        memory.SetWord(t + kTaskBlockOffset, plan.taskBlockPointer);
        memory.SetWord(t + kMessageBufferOffset, plan.messageBuffer);
        // A value to be used as it stands, not an offset like its neighbours.
        memory.SetWord(t + kForcedLogoffValue, plan.forcedLogoffValue);
        memory.SetWord(t + kHostIdTextOffset, plan.hostIdText);
        memory.SetWord(t + kPerfParamsOffset, plan.perfParams);
        memory.SetWord(t + kClearTextOffset, plan.clearText);
        memory.SetWord(t + kClearTextSegment, segments.hostData);
    }

    // The performance parameters: the averaging window and the ring size in
    // bytes, at most ten samples.
    if (plan.perfParams != 0) {
        memory.SetWord(data(plan.perfParams), 10);
        memory.SetWord(data(plan.perfParams + 2), 20);
    }
    // The sequences clear the screen and move the cursor home; 0x80 marks the end. Without the
    // test, a host that has no such text would get it written over the start of its data segment.
    if (plan.clearText != 0) SetText(memory, data(plan.clearText), "\x1b[2J\x1b[H", 0x80);
    if (plan.hostIdText != 0) {
        // Lies in the code segment and ends with a zero byte; 64 lines give "VORN/64 Multi-Line
        // Host".
        SetText(memory, code(plan.hostIdText), "VORN/" + std::to_string(settings.editionLines) + " Multi-Line Host", 0);
    }
}

}  // namespace kesto::host
