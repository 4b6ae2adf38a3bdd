#pragma once

// Zip archives for the tests, honest or hostile: written with minizip, with
// the Unix mode of each entry, and where asked with a declared size or
// checksum that does not match the data.

#include <minizip/zip.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace update_test {

struct ZipEntry {
  ZipEntry(std::string entryName, std::string entryData, uint32_t entryMode = S_IFREG | 0644,
           std::optional<uint64_t> size = {}, std::optional<uint32_t> crc = {})
      : name(std::move(entryName)), data(std::move(entryData)), mode(entryMode), declaredSize(size), declaredCrc(crc) {}

  std::string name;
  std::string data;
  uint32_t mode = S_IFREG | 0644;  // kept in the high half of the external attributes; 0 for none
  std::optional<uint64_t> declaredSize;  // instead of the data's own
  std::optional<uint32_t> declaredCrc;
};

inline uint32_t Crc32(const std::string& data) {
  return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// The data as a raw deflate stream, as a zip entry stores it.
inline std::string RawDeflate(const std::string& data) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (const ZipEntry& entry : entries) {
    zip_fileinfo info{};
    info.external_fa = static_cast<uLong>(entry.mode) << 16;
    // Written raw (compressed here) so that size and checksum can be declared freely.
    const std::string stored = RawDeflate(entry.data);
    ok = ok && zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_BEST_COMPRESSION, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                    (3 << 8) | 20, 0) == ZIP_OK;  // made on Unix, zip 2.0
    ok = ok && zipWriteInFileInZip(zip, stored.data(), static_cast<unsigned>(stored.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZipRaw64(zip, entry.declaredSize.value_or(entry.data.size()),
                                      entry.declaredCrc.value_or(Crc32(entry.data))) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace update_test
