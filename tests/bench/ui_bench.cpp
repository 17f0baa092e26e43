// Parsing the main window's layout from memory: our markup parser against pugixml on the same
// bytes, and loading the whole skin package (inflate every entry, decode every image).
#include <benchmark/benchmark.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "ui/core/ImageDecode.h"
#include "ui/core/SkinMarkup.h"
#include "ui/core/Utf8.h"
#include "ui/core/ZipArchive.h"

using namespace DuiLib;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes. If the file cannot be opened, the stream fails and the
// iterator range is empty, so the benchmarks then run on an empty buffer.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string& MainWnd() {
  // A function-local static, so the layout is read from disk once, on first use, and file input
  // never falls inside a timed loop.
  static const std::string bytes = ReadFile(fs::path(QV_SKIN_DIR) / "layouts" / "MainWnd.xml");
  return bytes;
}

// The skin package as the build packs it (the entries the program embeds).
const std::string& Package() {
  static const std::string zip = ReadFile(QV_SKIN_ZIP_PATH);
  return zip;
}

// Sums the lengths of every attribute name and value over a node, its later siblings and all their
// descendants. The total only makes each read have a result, so the walk cannot be optimised away.
size_t WalkOurs(const CMarkupNode& first) {
  size_t n = 0;
  for (CMarkupNode node = first; node.IsValid(); node = node.GetSibling()) {
    for (int i = 0; i < node.GetAttributeCount(); ++i)
      n += std::wcslen(node.GetAttributeName(i)) + std::wcslen(node.GetAttributeValue(i));
    n += WalkOurs(node.GetChild());
  }
  return n;
}

// The same sum over the pugixml tree. Non-element children such as text and comments are skipped,
// since only elements carry attributes.
size_t WalkPugi(const pugi::xml_node& parent) {
  size_t n = 0;
  for (pugi::xml_node node : parent.children()) {
    if (node.type() != pugi::node_element) continue;
    for (pugi::xml_attribute a : node.attributes()) n += std::strlen(a.name()) + std::strlen(a.value());
    n += WalkPugi(node);
  }
  return n;
}

void BM_OursParse(benchmark::State& state) {
  const std::string& xml = MainWnd();
  for (auto _ : state) {
    // A fresh document each iteration, so every parse starts from an empty tree.
    CSkinMarkup doc;
    benchmark::DoNotOptimize(doc.LoadFromMem(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
  }
  // Throughput is iterations times the layout size. For example, 1000 iterations of a 20000-byte
  // layout report 20 MB, directly comparable with BM_PugiParse on the same bytes.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}

// The part of our parse that pugixml does not do: widening UTF-8 to the parser's UTF-16.
void BM_OursWidenOnly(benchmark::State& state) {
  const std::string& xml = MainWnd();
  // Times only the widening step, so its cost can be set against the full parse in BM_OursParse.
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToUtf16(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}

void BM_PugiParse(benchmark::State& state) {
  const std::string& xml = MainWnd();
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_buffer(xml.data(), xml.size()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}

// No byte count is set here: the time per iteration covers the parse plus the full attribute walk.
void BM_OursParseAndReadAttributes(benchmark::State& state) {
  const std::string& xml = MainWnd();
  for (auto _ : state) {
    CSkinMarkup doc;
    doc.LoadFromMem(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
    benchmark::DoNotOptimize(WalkOurs(doc.GetRoot()));
  }
}

void BM_PugiParseAndReadAttributes(benchmark::State& state) {
  const std::string& xml = MainWnd();
  for (auto _ : state) {
    pugi::xml_document doc;
    doc.load_buffer(xml.data(), xml.size());
    benchmark::DoNotOptimize(WalkPugi(doc));
  }
}

void BM_LoadWholePackage(benchmark::State& state) {
  const std::string& zip = Package();
  size_t images = 0, entries = 0;
  for (auto _ : state) {
    CZipArchive archive;
    archive.OpenMemory(reinterpret_cast<const uint8_t*>(zip.data()), zip.size());
    std::vector<uint8_t> bytes;
    // Both counters are overwritten on each pass, so they report one pass over the package, not a
    // sum across iterations.
    entries = archive.GetEntryCount();
    images = 0;
    for (size_t i = 0; i < archive.GetEntryCount(); ++i) {
      // Entries that fail to read are skipped and count towards neither images nor errors.
      if (archive.ReadEntry(i, bytes, 0x4000000) != ZipError::kOk) continue;
      DecodedImage image;
      // Entries that are not pictures, such as layouts, fail to decode and are simply not counted.
      if (DecodeImage(bytes.data(), bytes.size(), 0, image)) ++images;
    }
  }
  state.counters["entries"] = double(entries);
  state.counters["images"] = double(images);
}

}  // namespace

BENCHMARK(BM_OursParse);
BENCHMARK(BM_OursWidenOnly);
BENCHMARK(BM_PugiParse);
BENCHMARK(BM_OursParseAndReadAttributes);
BENCHMARK(BM_PugiParseAndReadAttributes);
// Reported in milliseconds because each iteration inflates and decodes the entire package.
BENCHMARK(BM_LoadWholePackage)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
