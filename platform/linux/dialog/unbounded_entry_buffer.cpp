/*
 * Registers a GtkEntryBuffer subclass that keeps its text in a std::string and overrides the four
 * virtual methods through which GTK reads and edits it. GTK counts positions in characters while
 * the string counts bytes, so each edit converts its positions first. The cached length must
 * change together with the string, before the signal that tells the entry about the edit.
 */
#include "platform/linux/dialog/unbounded_entry_buffer.h"

#include <algorithm>
#include <string>

namespace vintrel::linux_backend {
namespace {

// GObject's instance and class records: the parent's first, then ours.
struct UnboundedBuffer {
  // Must stay first: the casts between GtkEntryBuffer and this record rely on both starting at the
  // same address.
  GtkEntryBuffer parent;
  std::string* text;  // UTF-8; GObject allocates the record, so the string lives apart
  guint length;       // in characters, as GTK counts positions
};

struct UnboundedBufferClass {
  GtkEntryBufferClass parent;
};

gpointer gParentClass = nullptr;  // GObject's own bookkeeping for chaining up

UnboundedBuffer& Self(GtkEntryBuffer* buffer) { return *reinterpret_cast<UnboundedBuffer*>(buffer); }

std::size_t ByteOffset(const std::string& text, guint position) {
  // Walks the UTF-8 text, so position must not exceed its character count. In "éa", position 1
  // gives byte 2, as é takes two bytes.
  return static_cast<std::size_t>(g_utf8_offset_to_pointer(text.c_str(), position) - text.c_str());
}

const gchar* GetText(GtkEntryBuffer* buffer, gsize* bytes) {
  const std::string& text = *Self(buffer).text;
  if (bytes != nullptr) {
    *bytes = text.size();
  }
  return text.c_str();
}

guint GetLength(GtkEntryBuffer* buffer) { return Self(buffer).length; }

guint InsertText(GtkEntryBuffer* buffer, guint position, const gchar* chars, guint count) {
  UnboundedBuffer& self = Self(buffer);
  position = std::min(position, self.length);
  const auto bytes = static_cast<std::size_t>(g_utf8_offset_to_pointer(chars, count) - chars);
  self.text->insert(ByteOffset(*self.text, position), chars, bytes);
  self.length += count;
  gtk_entry_buffer_emit_inserted_text(buffer, position, chars, count);
  return count;
}

guint DeleteText(GtkEntryBuffer* buffer, guint position, guint count) {
  UnboundedBuffer& self = Self(buffer);
  position = std::min(position, self.length);
  // Subtracting first avoids the overflow that position + count could cause: with length 5,
  // position 3 and a huge count, 2 characters go.
  count = std::min(count, self.length - position);
  if (count > 0) {
    const std::size_t from = ByteOffset(*self.text, position);
    const std::size_t to = ByteOffset(*self.text, position + count);
    self.text->erase(from, to - from);
    self.length -= count;
    gtk_entry_buffer_emit_deleted_text(buffer, position, count);
  }
  return count;
}

void Finalize(GObject* object) {
  // The string is freed here because GObject releases only the record; the parent's finalize must
  // still run afterwards.
  delete Self(GTK_ENTRY_BUFFER(object)).text;
  G_OBJECT_CLASS(gParentClass)->finalize(object);
}

void InitClass(gpointer classRecord, gpointer) {
  gParentClass = g_type_class_peek_parent(classRecord);
  G_OBJECT_CLASS(classRecord)->finalize = Finalize;
  GtkEntryBufferClass* buffer = GTK_ENTRY_BUFFER_CLASS(classRecord);
  buffer->get_text = GetText;
  buffer->get_length = GetLength;
  buffer->insert_text = InsertText;
  buffer->delete_text = DeleteText;
}

void InitInstance(GTypeInstance* instance, gpointer) {
  UnboundedBuffer& self = *reinterpret_cast<UnboundedBuffer*>(instance);
  self.text = new std::string();
  self.length = 0;
}

GType UnboundedBufferType() {
  // A type name can be registered only once per process, hence the static.
  static const GType type = g_type_register_static_simple(
      GTK_TYPE_ENTRY_BUFFER, "VintrelUnboundedEntryBuffer", sizeof(UnboundedBufferClass), InitClass,
      sizeof(UnboundedBuffer), InitInstance, static_cast<GTypeFlags>(0));
  return type;
}

}  // namespace

GtkEntryBuffer* NewUnboundedEntryBuffer() {
  return GTK_ENTRY_BUFFER(g_object_new(UnboundedBufferType(), nullptr));
}

}  // namespace vintrel::linux_backend
