// How the PC's memory is divided between DOS, the host and the lines' data
// areas, as MEMORY and the console's memory panel show it. Every figure is
// derived from the host's information table, the host's words it points to,
// the per-line area words of the line table and the host's PSP segment;
// nothing is measured.
#pragma once

#include <cstdint>
#include <optional>

#include "frame/session.h"

namespace kesto {

// The lines whose areas a figure covers, first to last.
struct LineSpan {
    uint8_t first = 0;
    uint8_t last = 0;
    friend bool operator==(LineSpan, LineSpan) = default;
};

// A figure for the per-line areas: the bytes and, on a multi-line edition,
// the lines they belong to (none when no line's area is counted).
struct AreaFigure {
    uint32_t bytes = 0;
    std::optional<LineSpan> lines;
    friend bool operator==(const AreaFigure&, const AreaFigure&) = default;
};

struct MemoryFigures {
    bool singleLine = false;  // the single-line edition has no comm buffers and no expanded memory
    uint8_t highestLine = 0;

    // Conventional memory, in the order MEMORY lists it.
    uint32_t dosBytes = 0;  // DOS, its buffers and drivers: everything below the host's PSP
    uint32_t sharedCodeBytes = 0;
    uint32_t languageTextBytes = 0;
    uint32_t moduleCodeBytes = 0;
    uint32_t commBufferBytes = 0;  // 0 on the single-line edition
    uint32_t indexBytes = 0;
    AreaFigure userData;
    AreaFigure moduleUdata;
    uint32_t conventionalTotal = 0;

    // Expanded memory (multi-line editions only; all 0 otherwise). The
    // lines of each area figure start at the first line whose area is not
    // in conventional memory.
    AreaFigure emsUserData;
    AreaFigure emsModuleUdata;
    uint32_t stackedCodeBytes = 0;  // option-module code paged into expanded memory
    uint32_t emsIndexBytes = 0;
    uint32_t emsTotal = 0;
};

// The per-line area words in the line table: the segment of the line's user
// data (the first word of its status record) and of its option-module UDATA;
// 0 when the area is not in conventional memory.
uint16_t UserDataSegment(const Session& s, uint8_t line);
uint16_t ModuleUdataSegment(const Session& s, uint8_t line);

// The bytes of the message-base index in conventional memory: whole 16 KB
// pages for the full pages of entries, paragraphs for the rest.
uint32_t IndexTableBytes(uint16_t entrySize, uint16_t entryCount);

// All figures; hostPsp is the PSP segment of the running process (the host).
MemoryFigures ComputeMemoryFigures(const Session& s, uint16_t hostPsp);

}  // namespace kesto
