// Reading speed of XmlDocument on a document shaped like a large profile
// export: many small elements with a handful of attributes each.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "xml/XmlDocument.h"

namespace {

// Appends whole profiles until the text reaches targetBytes, so the result overshoots by up to one
// profile. Each profile holds 104 key elements, 104 light elements and 20 macro records, with CRLF
// line ends and entity references inside attribute values.
std::string ProfileExport(size_t targetBytes) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile_export version=\"1\">\r\n";
  // The size is checked only before each profile starts.
  for (int profile = 0; text.size() < targetBytes; ++profile) {
    text += "<profile name=\"Profile " + std::to_string(profile) + " &amp; friends\" index=\"" +
            std::to_string(profile) + "\">\r\n<keys>\r\n";
    for (int key = 0; key < 104; ++key) {
      text += "<key key_code=\"" + std::to_string(4 + key) + "\" type=\"" + std::to_string(key % 6) +
              "\" value1=\"" + std::to_string(key * 7) + "\" value2=\"0\" value3=\"0\" description=\"Key &#x" +
              std::to_string(41 + key % 9) + "; (é)\"/>\r\n";
    }
    text += "</keys>\r\n<lights>\r\n";
    for (int light = 0; light < 104; ++light) {
      text += "<key_light light_index=\"" + std::to_string(light) + "\" color=\"" +
              std::to_string(light * 65793) + "\"/>\r\n";
    }
    text += "</lights>\r\n<macro name=\"Macro\" repeat=\"1\">\r\n";
    for (int record = 0; record < 20; ++record) {
      text += "<record type=\"" + std::to_string(record % 2) + "\" key_code=\"30\" delay=\"15\"/>\r\n";
    }
    text += "</macro>\r\n</profile>\r\n";
  }
  text += "</profile_export>\r\n";
  return text;
}

const std::string& Document() {
  // Built once on the first call and shared by every benchmark, so building it stays outside the
  // timed loops; 5 * 1024 * 1024 asks for at least 5,242,880 bytes.
  static const std::string text = ProfileExport(5 * 1024 * 1024);
  return text;
}

void BM_ParseDocument(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    XmlDocument doc;
    // A failed parse marks the run as an error instead of reporting a time for a broken input.
    if (!doc.SetDocument(text.c_str())) state.SkipWithError("document did not parse");
    // Keeps the parse result observable so the compiler cannot drop the work.
    benchmark::DoNotOptimize(doc.GetCurrentElement());
  }
  // Throughput is iterations times the document size, e.g. 10 iterations of a 5.3 MB text report
  // about 53 MB.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

void BM_LoadFileAndParse(benchmark::State& state) {
  const std::string& text = Document();
  // mkstemp replaces the trailing XXXXXX in place, so the path must be a writable array, not a
  // literal.
  char path[] = "/tmp/clavio-bench-xml-XXXXXX";
  const int fd = mkstemp(path);
  // A short write counts as a failure; the file is written once, before the loop, so only loading
  // and parsing are timed.
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    state.SkipWithError("cannot write the temporary file");
    return;
  }
  close(fd);
  for (auto _ : state) {
    XmlDocument doc;
    // Both the load and the parse must succeed for an iteration to count.
    if (!doc.LoadFile(path, nullptr, nullptr) || !doc.ParseDocument()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(doc.GetCurrentElement());
  }
  // The file is removed only after all iterations have read it.
  unlink(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadFileAndParse)->Unit(benchmark::kMillisecond);

// Reading every attribute the way the profile import does: find, enter,
// read, leave.
void BM_ReadAllAttributes(benchmark::State& state) {
  const std::string& text = Document();
  // The document text is set once outside the loop; each timed pass runs ParseDocument and then
  // walks the elements.
  XmlDocument doc;
  doc.SetDocument(text.c_str());
  for (auto _ : state) {
    doc.ParseDocument();
    size_t total = 0;
    doc.FindElement("profile_export");
    doc.EnterElement();
    // For each profile: read its name, enter it, find keys, enter that, read every key
    // description, then leave twice to return to the profile_export level for the next
    // FindElement.
    while (doc.FindElement("profile")) {
      total += doc.GetAttribute("name").size();
      doc.EnterElement();
      doc.FindElement("keys");
      doc.EnterElement();
      while (doc.FindElement("key")) total += doc.GetAttribute("description").size();
      doc.LeaveElement();
      doc.LeaveElement();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadAllAttributes)->Unit(benchmark::kMillisecond);

// Writing an export element by element, as the exporters do.
void BM_BuildDocument(benchmark::State& state) {
  // The key count comes from each Arg below: 1000, 10000 or 100000.
  const int keys = static_cast<int>(state.range(0));
  for (auto _ : state) {
    XmlDocument doc;
    doc.SetDocument("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    // The && chain runs each step only when the one before it succeeded, and the loop condition
    // stops at the first refusal.
    bool built = doc.AddElement("profile_export", nullptr, 0) && doc.EnterElement();
    for (int key = 0; built && key < keys; ++key) {
      built = doc.AddElement("key", nullptr, 0) && doc.SetAttribute("key_code", std::to_string(key)) &&
              doc.SetAttribute("description", "Key & more");
    }
    if (!built) {
      state.SkipWithError("an element or attribute was refused");
      return;
    }
    // Keeps the produced text's size observable so the building cannot be optimised away.
    benchmark::DoNotOptimize(doc.GetDocument().size());
  }
  // Items per second counts keys written, i.e. iterations times keys.
  state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_BuildDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
