/*
 * Keeps a compound file as a tree of nodes in memory and writes it back whole. Open reads the
 * file, lets libgsf parse it and builds the tree; a stream's bytes are fetched from libgsf only
 * when the stream is opened or the file is written. Storage and stream objects share the nodes, so
 * an edit through one of them is in the tree at once. The disk changes only when the root storage
 * commits: the tree is serialized to memory and then replaces the file by a rename. Sub-storages
 * have nothing of their own to commit.
 */
#include "platform/ole/TOcStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"

namespace kadro::platform::ole {

// One element of the tree, a storage with children or a stream with bytes. The node owns one
// reference to source, which is why it cannot be copied: two copies would release it twice. The
// destructor body runs before the members go, so source is released while fileBytes still holds
// the memory it reads.
struct StorageNode {
  std::string name;
  bool storage = false;
  // Kept in DirectoryLess order by Insert, which searches on that assumption.
  std::vector<std::shared_ptr<StorageNode>> children;
  // A stream: its bytes once read or written; until then its place in the opened file.
  bool loaded = false;
  // Set when libgsf lists the entry but gives no input for it; LoadStream then refuses it.
  bool broken = false;
  std::string data;
  GsfInput* source = nullptr;
  std::shared_ptr<const std::string> fileBytes;  // what source reads from

  StorageNode() = default;
  StorageNode(const StorageNode&) = delete;
  StorageNode& operator=(const StorageNode&) = delete;
  ~StorageNode() {
    if (source) g_object_unref(source);
  }
};

// Shared by the root storage and its sub-storages, so a temporary file is unlinked only when the
// last of them is gone.
struct StorageTree {
  std::string path;
  bool temporary = false;
  std::shared_ptr<StorageNode> root;
  ~StorageTree() {
    if (temporary && !path.empty()) ::unlink(path.c_str());
  }
};

}  // namespace kadro::platform::ole

using kadro::platform::ole::StorageNode;
using kadro::platform::ole::StorageTree;

namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Compound files larger than this are not loaded (label files are a few hundred kilobytes).
// Larger than any label with its pictures; a file beyond it is refused before it is read (a
// sparse file of a gigabyte would otherwise be read and copied whole first).
constexpr uint64_t kMaxFileSize = uint64_t{256} << 20;
// Bounds the recursion of Walk. The root is depth 0, so 32 levels of storages below it are
// accepted and the next is refused.
constexpr int kMaxDepth = 32;
// Counted over the whole tree, not for each storage.
constexpr size_t kMaxElements = 100000;
constexpr size_t kChunk = 64 * 1024;

// One hook for the whole process, created at its first use, so it does not depend on the order in
// which static objects are built.
std::function<void(size_t, size_t)>& CommitHook() {
  static std::function<void(size_t, size_t)> hook;
  return hook;
}

void DropGsfWarning(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// libgsf's walk over a directory whose sectors are cut away complains without a log domain of
// its own; that one complaint is dropped, everything else without a domain is logged as before.
void DropGsfChildWarning(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
  if (message != nullptr && g_str_has_prefix(message, "Unable to get child[")) return;
  g_log_default_handler(domain, level, message, data);
}

// Called before reading and before writing, since Create commits an empty file without having read
// one. call_once makes the repeated calls harmless.
void InitGsf() {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    // Broken files are answered with an error of ours; libgsf's own complaints (its checks of a
    // cut file's block numbers among them) would only be noise on the terminal.
    const auto quiet = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE);
    g_log_set_handler("libgsf:msole", quiet, DropGsfWarning, nullptr);
    g_log_set_handler(nullptr, quiet, DropGsfChildWarning, nullptr);
  });
}

// Directory names are stored in UTF-16, so lengths are counted in its units: "é" is two bytes here
// but one unit.
size_t Utf16Length(const std::string& name) { return kadro::platform::Utf8ToUtf16(name).size(); }

// The order of a compound-file directory: shorter names first, then by upper-case name.
bool DirectoryLess(const std::shared_ptr<StorageNode>& a, const std::shared_ptr<StorageNode>& b) {
  size_t la = Utf16Length(a->name), lb = Utf16Length(b->name);
  // By this rule "Z" comes before "AA".
  if (la != lb) return la < lb;
  return kadro::platform::ToUpperAscii(a->name) < kadro::platform::ToUpperAscii(b->name);
}

// A directory entry has room for 32 units including the terminator, hence 31. Control characters
// pass, which the "\005" of the property set streams needs. Only new names are checked; names read
// from a file are taken as they are.
bool ValidName(const std::string& name) {
  if (name.empty() || Utf16Length(name) > 31) return false;
  return name.find_first_of("/\\:!") == std::string::npos;
}

// Searches one by one because names match in any letter case. Should a file hold the same name
// twice, the first in directory order is found, while Remove erases both.
std::shared_ptr<StorageNode> FindChild(const StorageNode& dir, const std::string& name) {
  for (const auto& child : dir.children)
    if (kadro::platform::EqualsNoCase(child->name, name)) return child;
  return nullptr;
}

// The place is found from the name, so a node must have its final name before it is inserted and
// may not be renamed while it is in the list.
void Insert(StorageNode& dir, std::shared_ptr<StorageNode> node) {
  auto it = std::lower_bound(dir.children.begin(), dir.children.end(), node, DirectoryLess);
  dir.children.insert(it, std::move(node));
}

void Remove(StorageNode& dir, const std::string& name) {
  std::erase_if(dir.children, [&](const auto& c) { return kadro::platform::EqualsNoCase(c->name, name); });
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  // Opened without waiting: a FIFO or a device named as a file is refused by its kind before
  // any read could block.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = "Cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Asks the open descriptor rather than the path, so the file that was checked is the file that
  // is read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = path + " is not a file";
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (static_cast<uint64_t>(st.st_size) > kMaxFileSize) {
    ::close(fd);
    error = path + " is too large for a compound file";
    return false;
  }
  bytes.clear();
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[kChunk];
  for (;;) {
    ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The message is made before close, which could change errno.
      error = "Cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    // Checked again while reading, because the file can grow after fstat gave its size.
    if (bytes.size() + static_cast<size_t>(got) > kMaxFileSize) {
      error = path + " is too large for a compound file";
      ::close(fd);
      return false;
    }
    bytes.append(buf, static_cast<size_t>(got));
  }
  ::close(fd);
  return true;
}

// Fills node with the children of dir, depth first. bytes is handed to each stream so that the
// file's memory lasts as long as a stream still has to be read from it. On failure the tree is
// left half built, and BuildTree drops it.
bool Walk(GsfInfile* dir, StorageNode& node, const std::shared_ptr<const std::string>& bytes, int depth,
          size_t& count, std::string& error) {
  if (depth > kMaxDepth) {
    error = "the storage tree is nested too deeply";
    return false;
  }
  int n = gsf_infile_num_children(dir);
  for (int i = 0; i < n; ++i) {
    if (++count > kMaxElements) {
      error = "the storage holds too many elements";
      return false;
    }
    const char* name = gsf_infile_name_by_index(dir, i);
    auto child = std::make_shared<StorageNode>();
    child->name = name ? name : "";
    GsfInput* input = gsf_infile_child_by_index(dir, i);
    if (!input) {
      // The entry is listed but its data cannot be reached: a broken chain. Opening it will say so.
      child->broken = true;
      Insert(node, child);
      continue;
    }
    // The class of the input alone does not decide: a stream answers a negative number of
    // children, while an empty storage answers 0 and is still a storage.
    if (GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0) {
      child->storage = true;
      bool ok = Walk(GSF_INFILE(input), *child, bytes, depth + 1, count, error);
      g_object_unref(input);
      if (!ok) return false;
    } else {
      // The reference moves to the node here, so unlike the storage branch this one does not
      // release it.
      child->source = input;
      child->fileBytes = bytes;
    }
    Insert(node, child);
  }
  return true;
}

std::shared_ptr<StorageNode> BuildTree(const std::string& fileBytes, std::string& error) {
  InitGsf();
  // The header of a compound file takes 512 bytes; the length test also keeps memcmp inside the
  // data.
  if (fileBytes.size() < 512 || std::memcmp(fileBytes.data(), kSignature, 8) != 0) {
    error = "not a compound file";
    return nullptr;
  }
  // A copy on the heap, because streams are read from it long after this function and its caller's
  // string are gone. The memory input is told not to free it (FALSE); the nodes' shared pointers
  // do.
  auto bytes = std::make_shared<const std::string>(fileBytes);
  GsfInput* mem = gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes->data()),
                                       static_cast<gsf_off_t>(bytes->size()), FALSE);
  GError* err = nullptr;
  GsfInfile* infile = gsf_infile_msole_new(mem, &err);
  // The infile holds the input for itself, so our reference can go whether or not the parsing
  // worked.
  g_object_unref(mem);
  if (!infile) {
    error = std::string("not a readable compound file") + (err && err->message ? ": " + std::string(err->message) : "");
    if (err) g_error_free(err);
    return nullptr;
  }
  auto root = std::make_shared<StorageNode>();
  root->storage = true;
  root->name = "Root Entry";
  size_t count = 0;
  bool ok = Walk(infile, *root, bytes, 0, count, error);
  g_object_unref(infile);
  return ok ? root : nullptr;
}

// Brings a stream's bytes into the node once and then lets go of source and fileBytes; the copy of
// the file is freed when the last stream that needs it is loaded. A failed load leaves the node as
// it was.
bool LoadStream(StorageNode& node, std::string& error) {
  if (node.loaded) return true;
  if (node.broken || !node.source) {
    error = "the stream \"" + node.name + "\" cannot be read: its sector chain is broken";
    return false;
  }
  gsf_off_t size = gsf_input_size(node.source);
  // No stream can be longer than the file that contains it. Without this test a small file
  // claiming a stream of gigabytes would make the loop below allocate them.
  if (size < 0 || !node.fileBytes || static_cast<uint64_t>(size) > node.fileBytes->size()) {
    error = "the stream \"" + node.name + "\" claims more bytes than the file holds";
    return false;
  }
  if (gsf_input_seek(node.source, 0, G_SEEK_SET)) {  // answers TRUE on failure
    error = "the stream \"" + node.name + "\" cannot be read";
    return false;
  }
  std::string data;
  uint64_t left = static_cast<uint64_t>(size);
  while (left > 0) {
    // A stream of 150000 bytes is read as 65536, 65536 and 18928. Memory grows with what has
    // really been read, so a broken chain stops it early.
    size_t piece = static_cast<size_t>(std::min<uint64_t>(left, kChunk));
    size_t at = data.size();
    data.resize(at + piece);
    if (!gsf_input_read(node.source, piece, reinterpret_cast<guint8*>(data.data() + at))) {
      error = "the stream \"" + node.name + "\" cannot be read: its sector chain is broken";
      return false;
    }
    left -= piece;
  }
  node.data = std::move(data);
  node.loaded = true;
  g_object_unref(node.source);
  node.source = nullptr;
  node.fileBytes.reset();
  return true;
}

// Tells the size without loading the stream. For a stream not yet loaded this is the size the file
// claims, and for a broken one 0.
uint64_t StreamSize(const StorageNode& node) {
  if (node.loaded) return node.data.size();
  if (node.source) {
    gsf_off_t size = gsf_input_size(node.source);
    return size > 0 ? static_cast<uint64_t>(size) : 0;
  }
  return 0;
}

bool WriteChildren(GsfOutfile* out, StorageNode& dir, std::string& error) {
  for (const auto& child : dir.children) {
    // Streams never opened are loaded now, since the whole file is written anew. One unreadable
    // stream therefore fails the commit, before the file on disk is touched; destroying that
    // element lets the commit go through.
    if (!child->storage && !LoadStream(*child, error)) return false;
    GsfOutput* c = gsf_outfile_new_child(out, child->name.c_str(), child->storage ? TRUE : FALSE);
    if (!c) {
      error = "cannot write the element \"" + child->name + "\"";
      return false;
    }
    bool ok = true;
    if (child->storage) {
      ok = WriteChildren(GSF_OUTFILE(c), *child, error);
    } else if (!child->data.empty()) {
      ok = gsf_output_write(c, child->data.size(), reinterpret_cast<const guint8*>(child->data.data()));
      if (!ok) error = "cannot write the stream \"" + child->name + "\"";
    }
    gsf_output_close(c);
    g_object_unref(c);
    if (!ok) return false;
  }
  return true;
}

// Builds the complete file in memory, so that an error while building it cannot damage the file on
// disk.
bool Serialize(StorageNode& root, std::string& bytes, std::string& error) {
  InitGsf();
  GsfOutput* mem = gsf_output_memory_new();
  GsfOutfile* out = gsf_outfile_msole_new(mem);
  bool ok = out && WriteChildren(out, root, error);
  if (out) {
    // Closing writes the directory and the sector tables, so it has to come before the bytes are
    // taken.
    if (!gsf_output_close(GSF_OUTPUT(out)) && ok) {
      ok = false;
      error = "cannot finish the compound file";
    }
    g_object_unref(out);
  }
  if (ok) {
    gsf_off_t size = gsf_output_size(mem);
    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(mem));
    // Copied here because the buffer belongs to mem and goes with it.
    bytes.assign(reinterpret_cast<const char*>(data), data ? static_cast<size_t>(size) : 0);
  }
  if (!gsf_output_is_closed(mem)) gsf_output_close(mem);
  g_object_unref(mem);
  return ok;
}

// "a/b" gives "a", "/b" gives "/" and "b" gives ".".
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes bytes to a new file beside path, flushes it and renames it over path.
bool ReplaceFile(const std::string& path, const std::string& bytes, std::string& error) {
  // The new file must lie in the same folder, because rename cannot move a file to another file
  // system.
  std::string pattern = path + ".~XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    error = "Cannot create a file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::string temp = pattern;
  auto fail = [&](const std::string& what) {
    // The text is built first, as close and unlink could overwrite errno.
    error = what + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  };
  struct stat old {};
  mode_t perms = 0666;
  // mkstemp makes a file that only its owner can use, so the mode is set by hand: that of the file
  // being replaced, or for a new one what the umask leaves, for example 0666 with mask 022 gives
  // 0644.
  if (::stat(path.c_str(), &old) == 0) {
    perms = old.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    perms &= ~mask;
  }
  if (::fchmod(fd, perms) != 0) return fail("Cannot set the mode of " + temp);
  size_t done = 0;
  auto& hook = CommitHook();
  while (done < bytes.size()) {
    size_t piece = std::min(kChunk, bytes.size() - done);
    ssize_t put = ::write(fd, bytes.data() + done, piece);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return fail("Cannot write " + temp);
    // A write may take less than the piece offered; the next round goes on from the bytes really
    // written.
    done += static_cast<size_t>(put);
    if (hook) hook(done, bytes.size());
  }
  // The data must be on the disk before the rename, or a crash could leave the old name on an
  // incomplete file.
  if (::fsync(fd) != 0) return fail("Cannot flush " + temp);
  // Not through fail, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    error = "Cannot close " + temp;
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = "Cannot replace " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  // Flushing the folder makes the rename itself durable. The file has already been replaced by
  // now, so a failure here is not reported.
  int dirFd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace

// --- TOcStream

class TOcStream::Buffer : public std::streambuf {
 public:
  // The get area lies directly on the node's bytes. No put area is ever set, so each write reaches
  // xsputn or overflow and the node is current without a flush.
  Buffer(std::shared_ptr<StorageNode> node, bool writable) : node_(std::move(node)), writable_(writable) {
    ResetGet(0);
  }
  const std::shared_ptr<StorageNode>& Node() const { return node_; }

 protected:
  // Sets the get area again from the node's present bytes, so reading can go on after data was
  // added at the end.
  int_type underflow() override {
    size_t pos = GetPos();
    ResetGet(pos);
    return pos < node_->data.size() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (!writable_ || n <= 0) return 0;
    // Kept as an offset, because the string may move its bytes when it grows and the old pointers
    // would then be invalid.
    size_t gpos = GetPos();
    std::string& data = node_->data;
    size_t count = static_cast<size_t>(n);
    // A write position beyond the end leaves a gap that is filled with zeros: at 10 in a stream of
    // 4 bytes, bytes 4 to 9 become zero.
    if (put_ > data.size()) data.resize(put_, '\0');
    // Overwrites what is there and appends the rest: 5 bytes written at 6 in a stream of 8 replace
    // 2 and leave 11.
    size_t overlap = std::min(count, data.size() - put_);
    data.replace(put_, overlap, s, count);
    put_ += count;
    ResetGet(gpos);
    return n;
  }

  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

  // Reading and writing have separate positions. The read position must stay within 0 and the
  // size; the write position may lie past the end, and the stream grows only at the next write.
  // When both are moved, the answer is the write position.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
    const off_type size = static_cast<off_type>(node_->data.size());
    pos_type result = pos_type(off_type(-1));
    if (which & std::ios_base::in) {
      off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? static_cast<off_type>(GetPos()) : size;
      off_type target = base + off;
      if (target < 0 || target > size) return pos_type(off_type(-1));
      ResetGet(static_cast<size_t>(target));
      result = pos_type(target);
    }
    if (which & std::ios_base::out) {
      off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? static_cast<off_type>(put_) : size;
      off_type target = base + off;
      if (target < 0) return pos_type(off_type(-1));
      put_ = static_cast<size_t>(target);
      result = pos_type(target);
    }
    return result;
  }

  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

 private:
  size_t GetPos() const { return eback() ? static_cast<size_t>(gptr() - eback()) : 0; }
  void ResetGet(size_t pos) {
    char* base = node_->data.data();
    size_t size = node_->data.size();
    pos = std::min(pos, size);
    setg(base, base + pos, base + size);
  }

  std::shared_ptr<StorageNode> node_;
  bool writable_;
  size_t put_ = 0;
};

// The base class is built before buffer_ exists and so starts with a null buffer, which sets
// badbit; the rdbuf call attaches the real one and clears that state.
TOcStream::TOcStream(std::shared_ptr<StorageNode> node, bool writable)
    : std::iostream(nullptr), buffer_(std::make_unique<Buffer>(std::move(node), writable)), writable_(writable) {
  rdbuf(buffer_.get());
}

TOcStream::~TOcStream() = default;

const std::string& TOcStream::GetName() const { return buffer_->Node()->name; }
uint64_t TOcStream::GetSize() const { return buffer_->Node()->data.size(); }

// --- TOcStorage

TOcStorage::TOcStorage(std::shared_ptr<StorageTree> tree, std::shared_ptr<StorageNode> node, DWORD mode)
    : tree_(std::move(tree)), node_(std::move(node)), mode_(mode) {}

// Only the root storage writes here, and a temporary file is left out because it is about to be
// unlinked. The result of this Commit reaches nobody, so a caller that must know of a failure
// calls Commit itself.
TOcStorage::~TOcStorage() {
  // Direct mode: the changes are the file's as soon as the storage is let go.
  if (node_ == tree_->root && !(mode_ & STGM_TRANSACTED) && Writable() && !tree_->temporary) Commit();
}

void TOcStorage::SetCommitProgressHook(std::function<void(size_t, size_t)> hook) { CommitHook() = std::move(hook); }

// Looks at the signature only, so true does not promise that Open will succeed. A file shorter
// than 8 bytes answers false.
bool TOcStorage::IsStorageFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[8] = {};
  if (!in.read(reinterpret_cast<char*>(head), 8)) return false;
  return std::memcmp(head, kSignature, 8) == 0;
}

std::unique_ptr<TOcStorage> TOcStorage::Open(const std::string& path, DWORD mode, std::string* error) {
  std::string why;
  std::string bytes;
  if (!ReadWholeFile(path, bytes, why)) {
    if (error) *error = why;
    return nullptr;
  }
  // The low two bits of the mode are the access kind. Commit replaces the file by a rename, which
  // needs rights to the folder and not to the file, so without this test a write-protected file
  // would be replaced.
  if ((mode & 3) != STGM_READ && ::access(path.c_str(), W_OK) != 0) {
    if (error) *error = path + " cannot be opened for writing";
    return nullptr;
  }
  auto root = BuildTree(bytes, why);
  if (!root) {
    if (error) *error = path + ": " + why;
    return nullptr;
  }
  auto tree = std::make_shared<StorageTree>();
  tree->path = path;
  tree->root = root;
  tree->temporary = (mode & STGM_DELETEONRELEASE) != 0;
  return std::unique_ptr<TOcStorage>(new TOcStorage(tree, root, mode));
}

std::unique_ptr<TOcStorage> TOcStorage::Create(const std::string& path, DWORD mode, std::string* error) {
  auto tree = std::make_shared<StorageTree>();
  tree->root = std::make_shared<StorageNode>();
  tree->root->storage = true;
  tree->root->name = "Root Entry";
  if (path.empty()) {
    // An empty path asks for a scratch storage, whose file goes away with the tree.
    tree->path = kadro::platform::MakeTempFile(kadro::platform::TempDir(), "stg");
    if (tree->path.empty()) {
      if (error) *error = "Cannot make a temporary file";
      return nullptr;
    }
    tree->temporary = true;
    mode |= STGM_READWRITE;
  } else {
    if (kadro::platform::FileExists(path) && !(mode & STGM_CREATE)) {
      if (error) *error = path + " exists already";
      return nullptr;
    }
    tree->path = path;
    tree->temporary = (mode & STGM_DELETEONRELEASE) != 0;
  }
  // A new storage has to be writable for its first Commit, so read access is raised to read and
  // write.
  std::unique_ptr<TOcStorage> storage(new TOcStorage(tree, tree->root, mode | ((mode & 3) == STGM_READ ? STGM_READWRITE : 0)));
  // The new file exists at once, as an empty compound file.
  if (!storage->Commit()) {
    if (error) *error = storage->LastError();
    return nullptr;
  }
  return storage;
}

bool TOcStorage::Writable() const { return (mode_ & 3) != STGM_READ; }
bool TOcStorage::IsReadOnly() const { return !Writable(); }
const std::string& TOcStorage::GetPath() const { return tree_->path; }

std::unique_ptr<TOcStream> TOcStorage::OpenStream(const std::string& name, DWORD mode) {
  error_.clear();
  bool write = (mode & 3) != STGM_READ;
  if (write && !Writable()) {
    error_ = "the storage is read-only";
    return nullptr;
  }
  auto node = FindChild(*node_, name);
  if (!node || node->storage) {
    error_ = "no stream \"" + name + "\"";
    return nullptr;
  }
  // The bytes are loaded before the stream exists, as its buffer works on them directly. A failure
  // leaves its reason in error_.
  if (!LoadStream(*node, error_)) return nullptr;
  return std::unique_ptr<TOcStream>(new TOcStream(node, write));
}

std::shared_ptr<StorageNode> TOcStorage::NewChild(const std::string& name, const char* what) {
  error_.clear();
  if (!Writable()) {
    error_ = "the storage is read-only";
    return nullptr;
  }
  if (!ValidName(name)) {
    error_ = "\"" + name + "\" cannot name a " + what;
    return nullptr;
  }
  // Creating replaces whatever has the name, a storage with all its contents included. A stream
  // still open on the old element keeps its node alive, but what it writes no longer reaches the
  // file.
  Remove(*node_, name);
  auto node = std::make_shared<StorageNode>();
  node->name = name;
  Insert(*node_, node);
  return node;
}

std::unique_ptr<TOcStream> TOcStorage::CreateStream(const std::string& name, DWORD) {
  auto node = NewChild(name, "stream");
  if (!node) return nullptr;
  // A new stream has no source, so without this mark LoadStream would take it for a broken one.
  node->loaded = true;
  return std::unique_ptr<TOcStream>(new TOcStream(node, true));
}

std::unique_ptr<TOcStorage> TOcStorage::OpenStorage(const std::string& name, DWORD mode) {
  error_.clear();
  if ((mode & 3) != STGM_READ && !Writable()) {
    error_ = "the storage is read-only";
    return nullptr;
  }
  auto node = FindChild(*node_, name);
  if (!node || !node->storage) {
    error_ = "no storage \"" + name + "\"";
    return nullptr;
  }
  // The sub-storage works on the same tree, so its changes are visible to the root at once and
  // reach the disk with the root's Commit.
  return std::unique_ptr<TOcStorage>(new TOcStorage(tree_, node, mode | STGM_TRANSACTED));
}

std::unique_ptr<TOcStorage> TOcStorage::CreateStorage(const std::string& name, DWORD mode) {
  auto node = NewChild(name, "storage");
  if (!node) return nullptr;
  node->storage = true;
  return std::unique_ptr<TOcStorage>(new TOcStorage(tree_, node, mode | STGM_READWRITE | STGM_TRANSACTED));
}

bool TOcStorage::DestroyElement(const std::string& name) {
  if (!Writable() || !FindChild(*node_, name)) return false;
  Remove(*node_, name);
  return true;
}

bool TOcStorage::RenameElement(const std::string& oldName, const std::string& newName) {
  if (!Writable() || !ValidName(newName)) return false;
  auto node = FindChild(*node_, oldName);
  // An existing newName is accepted only when it is the same name in other letter case, such as
  // "logo" to "Logo".
  if (!node || (FindChild(*node_, newName) && !kadro::platform::EqualsNoCase(oldName, newName))) return false;
  // Taken out before the name changes and put in again after, because the place in the directory
  // depends on the name.
  Remove(*node_, oldName);
  node->name = newName;
  Insert(*node_, node);
  return true;
}

std::vector<STATSTG> TOcStorage::EnumElements() const {
  std::vector<STATSTG> out;
  for (const auto& child : node_->children)
    out.push_back(STATSTG{child->name, child->storage ? STGTY_STORAGE : STGTY_STREAM,
                          child->storage ? 0 : StreamSize(*child), 0});
  return out;
}

STATSTG TOcStorage::Stat() const { return STATSTG{node_->name, STGTY_STORAGE, 0, mode_}; }

// On a sub-storage this answers true without writing anything. On the root a failure before the
// final rename leaves the old file as it was.
bool TOcStorage::Commit() {
  error_.clear();
  if (node_ != tree_->root) return true;
  if (!Writable()) {
    error_ = "the storage is read-only";
    return false;
  }
  std::string bytes;
  if (!Serialize(*tree_->root, bytes, error_)) return false;
  return ReplaceFile(tree_->path, bytes, error_);
}

bool TOcStorage::Revert() {
  error_.clear();
  if (node_ != tree_->root) return true;
  std::string bytes;
  if (!ReadWholeFile(tree_->path, bytes, error_)) return false;
  // The file is read and parsed completely before the tree is touched, so a failed Revert keeps
  // the unsaved changes.
  auto root = BuildTree(bytes, error_);
  if (!root) return false;
  // The tree is replaced in place, so that sub-storage objects of the root see the file again.
  tree_->root->children = std::move(root->children);
  return true;
}
