// Build-time tool: packs the files of one preset into a ZIP archive with every header
// field the game-side unpacker and the program's own extractor rely on.
//
//   make_preset_archive OUTPUT.zip SOURCE_FOLDER "NAME@YYYY-MM-DD HH:MM:SS" ...
//
// Entries are written in the order given (that order is the unpacking order), each
// deflated, with its name flagged as UTF-8, "made by" 6.3 on MS-DOS, "needs" 2.0,
// external attribute 0x20 (archive), an NTFS time extra field, and the given stored
// date and time. The NTFS times hold that same date and time read as UTC, which is how
// the program's extractor stamps the unpacked files, so every unzip tool gives the
// same times. The archive has no comment. The output is the same bytes on every run.
#include <minizip/zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned long kVersionMadeBy = 63;       // 6.3, host 0 = MS-DOS
constexpr unsigned long kUtf8NameFlag = 1u << 11;  // general-purpose bit 11
constexpr unsigned long kArchiveAttribute = 0x20;

struct Entry {
  std::string name;
  tm_zip time{};
};

bool parseEntry(const std::string& argument, Entry& entry) {
  const auto at = argument.rfind('@');
  if (at == std::string::npos || at == 0) return false;
  entry.name = argument.substr(0, at);
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(argument.c_str() + at + 1, "%4u-%2u-%2u %2u:%2u:%2u", &year, &month, &day, &hour,
                  &minute, &second) != 6)
    return false;
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
      minute > 59 || second > 59 || second % 2 != 0)  // DOS time keeps even seconds only
    return false;
  entry.time.tm_year = year;
  entry.time.tm_mon = month - 1;
  entry.time.tm_mday = day;
  entry.time.tm_hour = hour;
  entry.time.tm_min = minute;
  entry.time.tm_sec = second;
  return true;
}

void putLittleEndian(std::vector<unsigned char>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// NTFS extra field (tag 0x000A): one attribute block (tag 1) with the modification,
// access and creation times as Windows FILETIMEs.
std::vector<unsigned char> ntfsTimeField(const tm_zip& time) {
  std::tm utc{};
  utc.tm_year = static_cast<int>(time.tm_year) - 1900;
  utc.tm_mon = static_cast<int>(time.tm_mon);
  utc.tm_mday = static_cast<int>(time.tm_mday);
  utc.tm_hour = static_cast<int>(time.tm_hour);
  utc.tm_min = static_cast<int>(time.tm_min);
  utc.tm_sec = static_cast<int>(time.tm_sec);
  const std::int64_t unixSeconds = timegm(&utc);
  const std::uint64_t fileTime =
      static_cast<std::uint64_t>(unixSeconds + 11644473600LL) * 10000000ULL;
  std::vector<unsigned char> field;
  putLittleEndian(field, 0x000A, 2);
  putLittleEndian(field, 32, 2);
  putLittleEndian(field, 0, 4);  // reserved
  putLittleEndian(field, 0x0001, 2);
  putLittleEndian(field, 24, 2);
  for (int i = 0; i < 3; ++i) putLittleEndian(field, fileTime, 8);
  return field;
}

bool readFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

struct ZipCloser {
  void operator()(void* zip) const { zipClose(zip, nullptr); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUTPUT.zip SOURCE_FOLDER NAME@YYYY-MM-DD HH:MM:SS...\n",
                 argv[0]);
    return 2;
  }
  const std::string output = argv[1];
  const std::string source = argv[2];
  std::vector<Entry> entries;
  for (int i = 3; i < argc; ++i) {
    Entry entry;
    if (!parseEntry(argv[i], entry)) {
      std::fprintf(stderr, "bad entry \"%s\"\n", argv[i]);
      return 2;
    }
    entries.push_back(entry);
  }

  std::unique_ptr<void, ZipCloser> zip(zipOpen64(output.c_str(), APPEND_STATUS_CREATE));
  if (!zip) {
    std::fprintf(stderr, "cannot create %s\n", output.c_str());
    return 1;
  }
  for (const Entry& entry : entries) {
    std::string data;
    if (!readFile(source + "/" + entry.name, data)) {
      std::fprintf(stderr, "cannot read %s/%s\n", source.c_str(), entry.name.c_str());
      return 1;
    }
    zip_fileinfo info{};
    info.tmz_date = entry.time;
    info.dosDate = 0;  // take the date from tmz_date
    info.internal_fa = 0;
    info.external_fa = kArchiveAttribute;
    const std::vector<unsigned char> extra = ntfsTimeField(entry.time);
    const int opened = zipOpenNewFileInZip4_64(
        zip.get(), entry.name.c_str(), &info, extra.data(), static_cast<uInt>(extra.size()),
        extra.data(), static_cast<uInt>(extra.size()), nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
        0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy, kUtf8NameFlag,
        0);
    if (opened != ZIP_OK ||
        zipWriteInFileInZip(zip.get(), data.data(), static_cast<unsigned>(data.size())) != ZIP_OK ||
        zipCloseFileInZip(zip.get()) != ZIP_OK) {
      std::fprintf(stderr, "cannot add %s\n", entry.name.c_str());
      return 1;
    }
  }
  if (zipClose(zip.release(), nullptr) != ZIP_OK) {
    std::fprintf(stderr, "cannot finish %s\n", output.c_str());
    return 1;
  }
  return 0;
}
