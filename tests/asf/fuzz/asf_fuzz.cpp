// Fuzz target: the header and packet parsers on raw input, and the whole
// reader (reading, seeking, key-frame stepping) over the input as a file.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "asf_reader.h"
#include "header_parser.h"
#include "object_assembler.h"
#include "packet_parser.h"
#include "simple_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    asf::Packet packet;
    // Each parser gets the raw bytes on its own, and their results are not checked; only crashes
    // or bad reads count.
    asf::parsePacket({data, size}, packet);
    asf::ObjectAssembler assembler;
    std::deque<asf::Frame> frames;
    // Every payload of the parsed packet goes to the assembler, which may or may not produce
    // frames.
    for (const auto &p : packet.payloads) assembler.feed(p, 0, frames);

    asf::AsfHeader header;
    std::string error;
    asf::parseHeaderObject({data, size}, header, error);
    asf::SimpleIndex index;
    asf::parseSimpleIndex({data, size}, index);

    std::unique_ptr<asf::Reader> reader;
    // Only inputs the reader accepts reach the reading, seeking and stepping calls below.
    if (asf::Reader::open(asf::memorySource(data, size), reader, error) != ASF_OK) return 0;
    ASF_FRAME f;
    // The 4096-frame cap bounds the time spent on one input.
    for (int i = 0; i < 4096 && reader->readFrame(f) == ASF_OK; ++i) reader->freeFrame(f);
    // The seek target is taken from the file's own first time, so it can land inside the file
    // whatever its times are.
    const int64_t last = reader->info().first_time_ms + 1000;
    if (reader->seek(last) == ASF_OK && reader->readFrame(f) == ASF_OK) reader->freeFrame(f);
    reader->seekToEnd();
    for (int i = 0; i < 8 && reader->stepKeyFrame(f, -1) == ASF_OK; ++i) reader->freeFrame(f);
    for (int i = 0; i < 8 && reader->stepKeyFrame(f, 1) == ASF_OK; ++i) reader->freeFrame(f);
    return 0;
}
