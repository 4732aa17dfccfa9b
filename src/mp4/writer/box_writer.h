// The big-endian primitives that every box is made of. Each returns 0 or -1 and adds its result to
// the error sum, so a writer goes on past a failure and still knows of it at the end.
#pragma once

#include <cstdint>

#include "core/bytes.h"
#include "mp4/writer/mp4_output.h"

struct BoxWriter {
    Mp4Output* out = nullptr;
    int32_t* errorSum = nullptr;
    uint64_t position = 0;  // kept here, so that no box has to ask the file
    uint64_t end = 0;       // the furthest that anything was written
};

int PutBytes(BoxWriter& w, ByteSpan bytes);
int PutU8(BoxWriter& w, uint8_t value);
int PutU16(BoxWriter& w, uint16_t value);
int PutU24(BoxWriter& w, uint32_t value);
int PutU32(BoxWriter& w, uint32_t value);
int PutFourcc(BoxWriter& w, const char (&code)[5]);
int PutZeros(BoxWriter& w, size_t count);
int SeekWriter(BoxWriter& w, uint64_t position);

// Adds -1 to the error sum when the condition fails; returns 0 or -1 likewise.
int CountFailure(BoxWriter& w, bool ok);

// Copies the first bytes of the source, from its start, to the writer. What cannot be read back
// is written as zeros, so that the offsets after it hold; it counts as failed.
int CopyFrom(BoxWriter& w, Mp4Output& source, uint64_t bytes);

// A box whose size is known only after its content: Begin writes size 0 and the type, End writes
// the size and comes back to the end.
uint64_t BeginBox(BoxWriter& w, const char (&type)[5]);
int EndBox(BoxWriter& w, uint64_t start);
