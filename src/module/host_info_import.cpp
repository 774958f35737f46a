/*
 * Gathers what the module needs to know about its host: where its tables lie, the search path from
 * its environment and the country's formats. The layout is built in steps that depend on each
 * other: the common part first, then either the offsets a full-layout host supplies or ones worked
 * out from the common part, and last the statistics offsets, which start from longQuantaOffset.
 * Search path and layout go into the state shared by all lines, the country settings into the
 * line's own frame. Each import resets its target first, so nothing from an earlier call remains.
 */
#include "module/host_info_import.h"

#include <cstring>

#include "frame/dos_client.h"
#include "frame/old_host_layout.h"
#include "termio/format.h"

namespace kesto {

namespace {

// The environment segment word in a program segment prefix.
constexpr uint16_t kPspEnvironment = 0x2C;
// DOS environments are at most 32 KB.
constexpr uint32_t kEnvironmentLimit = 0x8000;

constexpr char kSearchPathName[] = "VORNPATH=";
constexpr size_t kSearchPathNameLength = sizeof kSearchPathName - 1;
// The last byte of searchPathValue is kept for the closing 0.
constexpr size_t kSearchPathLimit = sizeof(ModuleShared::searchPathValue) - 1;

// Reads the table's first part: words, far pointers and the words that
// some of those pointers address as they stand now.
void ImportCommonPart(const HostMemory& m, FarPtr t, HostLayout& l) {
    using namespace hostinfo;
    // The table lies in the host's data segment, so its own segment serves for the near offsets;
    // FillOldHostPart uses it for the text segments.
    l.hostDataSegment = t.segment;
    l.lineTableSegment = m.Word(t + kLineTableSegment);
    l.lineUdataWordBase = m.Word(t + kLineUdataWordBase);
    l.lineRecordBase = m.Word(t + kLineRecordBase);
    l.lineRecordSize = m.Word(t + kLineRecordSize);
    l.languageTextStart = m.Word(t + kLanguageTextStart);
    l.editionLines = m.Byte(t + kEditionLines);
    l.commBufferParas = m.Word(t + kCommBufferParas);
    l.memoryControlPtr = m.Far(t + kMemoryControlPtr);
    FarPtr indexEntrySize = m.Far(t + kIndexEntrySizePtr);
    // The offset is kept beside the value because FillOldHostPart measures the statistics text
    // back from it.
    l.indexEntrySizeOffset = indexEntrySize.offset;
    l.indexEntrySize = m.Word(indexEntrySize);
    l.indexEntryCount = m.Word(m.Far(t + kIndexEntryCountPtr));
    l.moduleCodeInfoPtr = m.Far(t + kModuleCodeInfoPtr);
    l.languageTextEnd = m.Word(m.Far(t + kLanguageTextEndPtr));
    l.stackedCodePages = m.Word(m.Far(t + kStackedCodePagesPtr));
    // Stored as pointers, not followed here, so the words behind them can be read later with their
    // value at that time.
    l.moduleUdataParasPtr = m.Far(t + kModuleUdataParasPtr);
    l.userDataParasPtr = m.Far(t + kUserDataParasPtr);
    l.sharedCodeEndPtr = m.Far(t + kSharedCodeEndPtr);
    l.indexUserNamePtr = m.Far(t + kIndexUserNamePtr);
    l.userlogHandle = m.Word(m.Far(t + kUserlogHandlePtr));
    l.securityBlockOffset = m.Word(t + kSecurityBlockOffset);
    l.lineStatusOffset = m.Word(t + kLineStatusOffset);
    l.shutdownFlagsOffset = m.Word(t + kShutdownFlagsOffset);
    l.transferFlagOffset = m.Word(t + kTransferFlagOffset);
}

// The second part as a full-layout host supplies it.
void ImportFullPart(const HostMemory& m, FarPtr t, HostLayout& l) {
    using namespace hostinfo;
    // Variants 0 and 1 are set by FillOldHostPart, where they index kOldHostValues; 2 means the
    // offsets came from the table itself.
    l.layoutVariant = 2;
    l.statsTextOffset = m.Word(t + kStatsTextOffset);
    l.statsTextSegment = m.Word(t + kStatsTextSegment);
    l.longQuantaOffset = m.Word(t + kLongQuantaOffset);
    l.overrideTextOffset = m.Word(t + kOverrideTextOffset);
    l.overrideFlagsOffset = m.Word(t + kOverrideFlagsOffset);
    l.menuNameOffset = m.Word(t + kMenuNameOffset);
    l.connectionOffset = m.Word(t + kConnectionOffset);
    l.fallbackBpsOffset = m.Word(t + kFallbackBpsOffset);
    l.taskBlockOffset = m.Word(t + kTaskBlockOffset);
    l.messageBufferOffset = m.Word(t + kMessageBufferOffset);
    l.forcedLogoffValue = m.Word(t + kForcedLogoffValue);
    l.hostIdTextOffset = m.Word(t + kHostIdTextOffset);
    l.perfParamsOffset = m.Word(t + kPerfParamsOffset);
    l.perfBlockOffset = static_cast<uint16_t>(l.perfParamsOffset + 4);
    l.clearTextOffset = m.Word(t + kClearTextOffset);
    l.clearTextSegment = m.Word(t + kClearTextSegment);
}

// Older hosts keep these at fixed places that depend on their release and
// edition.
void FillOldHostPart(HostLayout& l) {
    // Needs the common part already imported: the sums below start from the edition, the record
    // base and size, and two of its pointers. With 16 lines and 100-byte records, longQuantaOffset
    // is 17 * 100 + 16 * 8 + 100 = 1928 bytes past lineRecordBase - 2.
    const uint16_t lines = l.editionLines;
    l.longQuantaOffset =
        static_cast<uint16_t>((l.lineRecordBase - 2) + (lines + 1) * l.lineRecordSize + lines * 8 + 100);
    // Only the 64-line edition is told apart by where its memory control pointer points; any other
    // edition takes variant 0.
    bool laterRelease = lines == 64 && l.memoryControlPtr.offset != kVariant0MemoryControlOffset;
    l.layoutVariant = laterRelease ? 1 : 0;

    const OldHostValues& v = kOldHostValues[l.layoutVariant];
    l.statsTextOffset = static_cast<uint16_t>(l.indexEntrySizeOffset - v.statsTextDistance);
    l.statsTextSegment = l.hostDataSegment;
    l.clearTextSegment = l.hostDataSegment;
    l.overrideTextOffset = v.overrideTextOffset;
    l.overrideFlagsOffset = static_cast<uint16_t>(v.overrideTextOffset + kOverrideFlagsDistance);
    l.menuNameOffset = v.menuNameOffset;
    l.connectionOffset = v.connectionOffset;
    l.fallbackBpsOffset = v.fallbackBpsOffset;
    l.taskBlockOffset = v.taskBlockOffset;
    l.messageBufferOffset = v.messageBufferOffset;
    l.forcedLogoffValue = v.forcedLogoffValue;

    // An edition without an entry gets the defaults of EditionValues instead of stopping the
    // import.
    EditionValues e = OldHostEdition(l.layoutVariant, l.editionLines).value_or(EditionValues{});
    l.hostIdTextOffset = e.hostIdTextOffset;
    l.perfBlockOffset = e.perfBlockOffset;
    l.perfParamsOffset = e.perfParamsOffset;
    l.clearTextOffset = e.clearTextOffset;
}

// The statistics block in the line table: longest quanta, their tags, three
// unused words, the idle total, then the per-line arrays.
void DeriveStatistics(HostLayout& l) {
    // The arrays have one entry more than the edition has lines. For 16 lines a dword array takes
    // 17 * 4 = 68 bytes and a word array 34.
    const uint16_t n = static_cast<uint16_t>((l.editionLines + 1) * 4);  // bytes per dword array
    const uint16_t half = static_cast<uint16_t>(n / 2);                  // bytes per word array
    auto after = [](uint16_t at, uint16_t bytes) { return static_cast<uint16_t>(at + bytes); };
    // Each offset is the previous one plus the size of what lies there, so the order of these
    // lines is the layout. For 16 lines, counted from longQuantaOffset: tags at 20, idle total at
    // 46, disk times at 50, busy times at 118, response counts at 186 and restart words at 390.
    l.longQuantaTags = after(l.longQuantaOffset, 20);
    l.idleTotal = after(l.longQuantaTags, 20 + 2 + 2 + 2);
    l.diskTimes = after(l.idleTotal, 4);
    l.busyTimes = after(l.diskTimes, n);
    l.respCounts = after(l.busyTimes, n);
    l.respTimes = after(l.respCounts, half);
    l.turnCounts = after(l.respTimes, half);
    l.turnTimes = after(l.turnCounts, half);
    l.thptCounts = after(l.turnTimes, half);
    l.thptTimes = after(l.thptCounts, half);
    l.restartWords = after(l.thptTimes, half);
}

// The running process's environment segment, through its PSP.
std::optional<uint16_t> EnvironmentSegment(Session& s) {
    DosResult<uint16_t> psp = CurrentProcess(s);
    if (!psp) return std::nullopt;
    return s.memory.Word(FarPtr{kPspEnvironment, *psp});
}

// Keeps a value that fits; a longer one loses its last directories, never
// part of one.
size_t FittingLength(const uint8_t* value, size_t length) {
    // For a longer value the caller must supply kSearchPathLimit + 1 bytes, since the search
    // starts at that index: a ";" there means the part before it fits whole. If the limit were 10,
    // "C:\A;C:\BBBB" would be cut at index 4 to "C:\A". Without a ";" to cut at, the result is 0
    // and the path stays empty.
    if (length <= kSearchPathLimit) return length;
    for (size_t cut = kSearchPathLimit; cut > 0; --cut) {
        if (value[cut] == ';') return cut;
    }
    return 0;
}

}  // namespace

void ReadSearchPath(Session& s) {
    uint8_t* out = s.shared.searchPathValue;
    // Clearing the whole buffer gives the empty result for every early return, and also the
    // closing 0 after a copied value.
    std::memset(out, 0, sizeof s.shared.searchPathValue);
    std::optional<uint16_t> segment = EnvironmentSegment(s);
    if (!segment) return;

    // Strings NAME=value, each ended by 0; an empty string ends the block.
    auto byteAt = [&](uint32_t at) { return s.memory.Byte(FarPtr{static_cast<uint16_t>(at), *segment}); };
    uint32_t at = 0;
    // The limit ends both loops even if the closing empty string is never found.
    while (at < kEnvironmentLimit && byteAt(at) != 0) {
        uint32_t start = at;
        while (at < kEnvironmentLimit && byteAt(at) != 0) ++at;
        uint32_t length = at - start;
        // Steps over the string's 0 to the start of the next one.
        ++at;
        // The length test comes first so that the comparison stays inside this string. Case
        // counts: only the upper-case name matches.
        bool named = length >= kSearchPathNameLength;
        for (uint32_t i = 0; named && i < kSearchPathNameLength; ++i) {
            named = byteAt(start + i) == static_cast<uint8_t>(kSearchPathName[i]);
        }
        if (!named) continue;

        // The first characters of the value, one more than fits, decide
        // where a long value is cut.
        uint8_t value[kSearchPathLimit + 1];
        size_t valueLength = length - kSearchPathNameLength;
        // A value that is too long fills the buffer completely, which gives FittingLength the one
        // extra character it looks at.
        size_t seen = valueLength < sizeof value ? valueLength : sizeof value;
        for (size_t i = 0; i < seen; ++i) value[i] = byteAt(static_cast<uint32_t>(start + kSearchPathNameLength + i));
        size_t keep = FittingLength(value, valueLength);
        for (size_t i = 0; i < keep; ++i) out[i] = AsciiUpper(value[i]);
        // The first matching string decides, even when its value is empty or was cut to nothing.
        return;
    }
}

void ImportHostInfo(Session& s) {
    FarPtr table = s.HostInfoTable();
    HostLayout& layout = s.shared.layout;
    layout = HostLayout{};
    ImportCommonPart(s.memory, table, layout);
    // Only this exact version supplies the second part of the table; for the others it is
    // computed.
    if (s.HostVersion() == kFullLayoutHostVersion) {
        ImportFullPart(s.memory, table, layout);
    } else {
        FillOldHostPart(layout);
    }
    DeriveStatistics(layout);
}

void ReadCountry(Session& s) {
    CountrySettings& country = s.frame.country;
    // If DOS reports an error, these defaults stay in force.
    country = CountrySettings{};
    uint8_t info[country_info::kSize] = {};
    if (CountryInfo(s, info) != DosError::None) return;
    country.dateOrder = info[country_info::kDateFormat];
    country.dateSeparator = info[country_info::kDateSeparator];
    country.timeSeparator = info[country_info::kTimeSeparator];
    country.clock24 = info[country_info::kTimeFormat];
}

}  // namespace kesto
