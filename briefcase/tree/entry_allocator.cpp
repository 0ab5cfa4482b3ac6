/*
 * Each inventory entry is one block holding the record with its NUL-terminated path right behind
 * it, from a swappable allocator defaulting to malloc.
 */
#include "briefcase/tree/entry_allocator.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "briefcase/tree/inventory.h"

namespace kwdll {

namespace {

class HeapAllocator final : public EntryAllocator {
  public:
    void* Allocate(std::size_t size) noexcept override { return std::malloc(size); }
    void Release(void* block) noexcept override { std::free(block); }
};

HeapAllocator heap;
EntryAllocator* current = &heap;

}  // namespace

EntryAllocator* SetEntryAllocator(EntryAllocator* allocator) noexcept {
    EntryAllocator* previous = current;
    current = allocator ? allocator : &heap;
    // The built-in heap is returned as null, so passing the returned value back to
    // SetEntryAllocator restores the heap.
    return previous == &heap ? nullptr : previous;
}

InventoryEntry* NewInventoryEntry(std::string_view path) noexcept {
    void* block = current->Allocate(sizeof(InventoryEntry) + path.size() + 1);
    if (block == nullptr) return nullptr;
    auto* entry = new (block) InventoryEntry();
    // The path points just past the record inside the same block, so one Release frees both.
    entry->path = reinterpret_cast<char*>(entry + 1);
    std::memcpy(entry->path, path.data(), path.size());
    entry->path[path.size()] = '\0';
    return entry;
}

void DeleteInventoryEntry(InventoryEntry* entry) noexcept {
    if (entry == nullptr) return;
    entry->~InventoryEntry();
    current->Release(entry);
}

}  // namespace kwdll
