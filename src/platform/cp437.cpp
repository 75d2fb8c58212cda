#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "platform/utf8.h"

namespace formulon::platform {

namespace {

// Capital and small form of the code page 437 letters outside A-Z that fold.
struct CasePair {
  std::uint8_t capital;
  std::uint8_t small;
};
constexpr std::array<CasePair, 7> AccentedPairs = {{
    {0x8E, 0x84},  // Ä ä
    {0x99, 0x94},  // Ö ö
    {0x9A, 0x81},  // Ü ü
    {0x90, 0x82},  // É é
    {0xA5, 0xA4},  // Ñ ñ
    {0x8F, 0x86},  // Å å
    {0x80, 0x87},  // Ç ç
}};

struct CaseTables {
  std::array<std::uint8_t, 256> upper{};
  std::array<std::uint8_t, 256> lower{};
};

constexpr CaseTables makeCaseTables() {
  CaseTables tables;
  for (int b = 0; b < 256; ++b) {
    tables.upper[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
    tables.lower[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  }
  for (int b = 'a'; b <= 'z'; ++b) {
    tables.upper[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b - 32);
    tables.lower[static_cast<std::size_t>(b - 32)] = static_cast<std::uint8_t>(b);
  }
  for (const CasePair& pair : AccentedPairs) {
    tables.upper[pair.small] = pair.capital;
    tables.lower[pair.capital] = pair.small;
  }
  return tables;
}

constexpr CaseTables Cases = makeCaseTables();

}  // namespace

std::uint8_t upperCase(std::uint8_t byte) {
  return Cases.upper[byte];
}
std::uint8_t lowerCase(std::uint8_t byte) {
  return Cases.lower[byte];
}

namespace {

// The glyph of every byte, indexed by byte. Byte 0 shows as a blank; 0x01-0x1F and 0x7F are the
// symbols the display draws for them; 0x80-0xFF the letters, box drawing and mathematics.
constexpr std::array<char32_t, 256> CodePoints = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Characters typed on other keyboards that mean a byte of this code page although they are not
// its glyph: "§" is the key that gives 0xF5 on the keyboards the program was made for, the others
// are the look-alikes that Greek and mathematical input methods produce.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 8> Aliases = {{
    {0x00A7, 0xF5},  // § (its glyph byte 0x15 is a control key)
    {0x03B2, 0xE1},  // β, drawn by the glyph of ß
    {0x03BC, 0xE6},  // μ, Greek mu beside the micro sign
    {0x2126, 0xEA},  // Ω ohm sign
    {0x2205, 0xED},  // ∅
    {0x2208, 0xEE},  // ∈
    {0x2211, 0xE4},  // ∑ n-ary summation
    {0x03D5, 0xED},  // ϕ
}};

struct ReverseEntry {
  char32_t codePoint;
  std::uint8_t byte;
};

// A byte is found by its glyph unless it is printable ASCII (found directly), byte 0 (its blank
// belongs to 0x20) or 0x15, whose glyph "§" is an alias of 0xF5 instead.
constexpr bool reverseByGlyph(int b) {
  return b != 0 && (b < 0x20 || b >= 0x7F) && b != 0x15;
}

constexpr std::size_t reverseCount() {
  std::size_t n = Aliases.size();
  for (int b = 0; b < 256; ++b) n += reverseByGlyph(b) ? 1U : 0U;
  return n;
}

// Every code point outside printable ASCII that names a byte, sorted for binary search.
constexpr std::array<ReverseEntry, reverseCount()> makeReverseTable() {
  std::array<ReverseEntry, reverseCount()> table{};
  std::size_t n = 0;
  for (int b = 0; b < 256; ++b) {
    if (reverseByGlyph(b))
      table[n++] = {CodePoints[static_cast<std::size_t>(b)], static_cast<std::uint8_t>(b)};
  }
  for (auto [cp, b] : Aliases) table[n++] = {cp, b};
  std::sort(table.begin(), table.end(),
            [](ReverseEntry a, ReverseEntry b) { return a.codePoint < b.codePoint; });
  return table;
}

constexpr auto ReverseTable = makeReverseTable();

struct Utf8Glyph {
  std::array<char, 4> bytes{};
  std::uint8_t length = 0;
};

constexpr Utf8Glyph encode(char32_t cp) {
  Utf8Glyph g;
  if (cp < 0x80) {
    g.bytes[0] = static_cast<char>(cp);
    g.length = 1;
  } else if (cp < 0x800) {
    g.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    g.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    g.length = 2;
  } else {
    g.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    g.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    g.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    g.length = 3;
  }
  return g;
}

constexpr std::array<Utf8Glyph, 256> makeGlyphs() {
  std::array<Utf8Glyph, 256> glyphs{};
  for (std::size_t b = 0; b < 256; ++b) glyphs[b] = encode(CodePoints[b]);
  return glyphs;
}

constexpr auto Glyphs = makeGlyphs();

}  // namespace

char32_t codePointOf(std::uint8_t byte) {
  return CodePoints[byte];
}

std::string_view glyphUtf8(std::uint8_t byte) {
  const Utf8Glyph& g = Glyphs[byte];
  return {g.bytes.data(), g.length};
}

std::optional<std::uint8_t> byteOfCodePoint(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
  auto end = ReverseTable.end();
  auto it =
      std::lower_bound(ReverseTable.begin(), end, codePoint,
                       [](const ReverseEntry& entry, char32_t cp) { return entry.codePoint < cp; });
  if (it == end || it->codePoint != codePoint) return std::nullopt;
  return it->byte;
}

std::string toUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 2);
  for (char c : cp437) out += glyphUtf8(static_cast<std::uint8_t>(c));
  return out;
}

std::optional<Text> fromUtf8(std::string_view utf8, char32_t& missing) {
  Text out;
  out.reserve(utf8.size());
  for (std::size_t position = 0; position < utf8.size();) {
    const std::optional<char32_t> cp = nextCodePoint(utf8, position);
    const std::optional<std::uint8_t> byte = !cp          ? std::nullopt
                                             : *cp < 0x80 ? static_cast<std::uint8_t>(*cp)
                                                          : byteOfCodePoint(*cp);
    if (!byte) {
      missing = cp.value_or(0);
      return std::nullopt;
    }
    out += static_cast<char>(*byte);
  }
  return out;
}

std::string codePointName(char32_t codePoint) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
  return name;
}

}  // namespace formulon::platform
