#include "host/obs/elf_exports.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace obsfx {

namespace {

// Reads `count` records of type T at `offset`; false when the file is shorter.
template <typename T>
bool readAt(std::ifstream& in, std::uint64_t offset, std::size_t count, std::vector<T>& out) {
  out.resize(count);
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count * sizeof(T)));
  return in.good();
}

bool isElf64LittleEndian(const Elf64_Ehdr& h) {
  return std::memcmp(h.e_ident, ELFMAG, SELFMAG) == 0 && h.e_ident[EI_CLASS] == ELFCLASS64 &&
         h.e_ident[EI_DATA] == ELFDATA2LSB && h.e_shentsize == sizeof(Elf64_Shdr);
}

// Limits that keep a damaged header from asking for gigabytes.
constexpr std::size_t kMaxSections = 1 << 16;
constexpr std::uint64_t kMaxTableBytes = 64u << 20;

}  // namespace

bool elfDefinesSymbol(const std::string& path, const std::string& symbol) {
  std::ifstream in(path, std::ios::binary);
  std::vector<Elf64_Ehdr> header;
  if (!in || !readAt(in, 0, 1, header) || !isElf64LittleEndian(header[0])) return false;
  std::vector<Elf64_Shdr> sections;
  if (header[0].e_shnum == 0 || header[0].e_shnum > kMaxSections ||
      !readAt(in, header[0].e_shoff, header[0].e_shnum, sections)) {
    return false;
  }
  for (const Elf64_Shdr& table : sections) {
    if (table.sh_type != SHT_DYNSYM || table.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[table.sh_link];
    if (table.sh_size > kMaxTableBytes || strings.sh_size > kMaxTableBytes) return false;
    std::vector<Elf64_Sym> symbols;
    std::vector<char> names;
    if (!readAt(in, table.sh_offset, table.sh_size / sizeof(Elf64_Sym), symbols) ||
        !readAt(in, strings.sh_offset, strings.sh_size, names)) {
      return false;
    }
    for (const Elf64_Sym& s : symbols) {
      if (s.st_shndx == SHN_UNDEF || s.st_name >= names.size()) continue;
      const char* name = names.data() + s.st_name;
      const std::size_t room = names.size() - s.st_name;
      const std::size_t length = strnlen(name, room);
      if (length < room && length == symbol.size() && std::memcmp(name, symbol.data(), length) == 0) return true;
    }
  }
  return false;
}

}  // namespace obsfx
