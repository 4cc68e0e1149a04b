/*
 * Writes JPEG files from 24-bit RGB rows and builds a channel snapshot from its current UYVY
 * picture. captureJpegSnapshot checks the path, copies the picture and converts it with the
 * snapshot matrix. It then hands the rows to writeJpegRgb, which compresses into a temporary file
 * beside the target. That file is renamed into place only after a full write, flush and close.
 */
#include "video/capture/JpegSnapshot.h"

#include <cstdio>
#include <cstring>
#include <csetjmp>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

#include "ql/platform.h"
#include "video/colour/ColourConvert.h"

namespace ql {

namespace {
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void onJpegError(j_common_ptr cinfo)
{
    // Replaces libjpeg's default error exit, which would end the process, with a jump back into
    // compress.
    longjmp(reinterpret_cast<JpegError *>(cinfo->err)->jump, 1);
}

// Compresses into an open file; false on a libjpeg error. Kept free of C++
// objects with destructors because of the longjmp.
bool compress(FILE *file, const uint8_t *rgb, int width, int height, int quality)
{
    jpeg_compress_struct cinfo;
    JpegError error;
    cinfo.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = onJpegError;
    // A libjpeg error lands here through longjmp. The compressor is destroyed, and closing and
    // removing the file is left to the caller.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(cinfo.next_scanline) * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}
}  // namespace

bool writeJpegRgb(const std::string &path, const uint8_t *rgb, int width, int height, int quality)
{
    if (path.empty() || !rgb || width <= 0 || height <= 0)
        return false;
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        ql_trace("JpegSnapshot: cannot create a file next to %s", path.c_str());
        return false;
    }
    // mkstemp creates the file readable by its owner only; this widens it to the usual read access
    // for others.
    fchmod(fd, 0644);
    FILE *file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    const bool ok = compress(file, rgb, width, height, quality) && std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        ql_trace("JpegSnapshot: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

int captureJpegSnapshot(const ChannelVideo &channel, const char *path, int quality)
{
    if (!path)
        return 0;
    // The bound of 512 keeps strnlen from reading past an unterminated path. A result of 512 means
    // no terminator was found in range, so the path is refused.
    const size_t length = strnlen(path, 512);
    if (length == 0 || length >= 512)
        return 0;
    std::vector<uint8_t> uyvy;
    int width = 0, height = 0;
    if (!channel.copyPicture(uyvy, width, height))
        return 0;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    convertUyvyToRgb24Snapshot(uyvy.data(), width * 2, width, height, rgb.data());
    return writeJpegRgb(std::string(path, length), rgb.data(), width, height, quality) ? 1 : 0;
}

}  // namespace ql
