/*
 * Implements the array on one zero-allocated block, with elements addressed by byte offset and
 * moved by memcpy and memmove. Inserting goes through DYNArrSetSize, which is where storage grows,
 * and removal closes the gap and lowers the count. The managed functions wrap the same steps with
 * callbacks that set up, clear or release elements, and they report a failed callback through
 * their result. Growing and shrinking replace the block, so element pointers obtained earlier do
 * not survive them. Freezing sets a flag that the resizing, inserting and removing functions
 * check.
 */
#include "plugins/cleanse/dynarr.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

size_t Bytes(const DYNArray* array, long long elements) {
    return static_cast<size_t>(elements) * static_cast<size_t>(array->elementSize);
}

unsigned char* Slot(const DYNArray* array, long long index) { return array->data + Bytes(array, index); }

bool ValidIndex(const DYNArray* array, int index) {
    // The sign is tested before the cast; otherwise -1 would turn into a huge unsigned number and
    // the comparison would rest on that wraparound.
    return array && index >= 0 && static_cast<unsigned int>(index) < array->count;
}

bool InitArray(DYNArray* array, int elementSize, int capacity, int increment) {
    // All three must be positive: the increment is later used as a divisor, and an empty block
    // could not be told from a failed allocation.
    if (capacity <= 0 || increment <= 0 || elementSize <= 0) return false;
    array->data = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(capacity), static_cast<size_t>(elementSize)));
    if (!array->data) return false;
    array->elementSize = elementSize;
    array->capacity = capacity;
    array->increment = increment;
    return true;
}

// Every slot of the range through the callback; 1 when every call succeeded.
int EachSlot(DYNManagedArray* array, long long from, long long to, DYNElementFn fn, void* user) {
    // One failing call does not stop the loop, so the remaining slots are still visited. A null
    // callback makes any non-empty range fail, while an empty range gives 1.
    int ok = 1;
    for (long long i = from; i < to; ++i)
        if (!fn || !fn(Slot(array, i), user)) ok = 0;
    return ok;
}

// New storage of capacity elements holding the first keep; false (nothing changed) when it
// cannot be had.
bool Reallocate(DYNArray* array, int capacity, int keep) {
    auto* data = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(capacity), static_cast<size_t>(array->elementSize)));
    if (!data) return false;
    // This limits keep to the new block only. The caller must make sure the old block really holds
    // that many elements.
    if (keep > capacity) keep = capacity;
    if (keep > 0 && array->data) std::memcpy(data, array->data, Bytes(array, keep));
    // The old block is freed only after the copy, so a failed allocation above leaves the array
    // usable as it was.
    std::free(array->data);
    array->data = data;
    array->capacity = capacity;
    return true;
}

}  // namespace

DYNArray* DYNArrCreate(int elementSize, int capacity, int increment) {
    auto* array = new (std::nothrow) DYNArray;
    if (!array) return nullptr;
    if (!InitArray(array, elementSize, capacity, increment)) {
        delete array;
        return nullptr;
    }
    return array;
}

DYNManagedArray* DYNArrCreateManaged(int capacity, int increment, DYNElementFn init, void* initUser,
                                     DYNElementFn release, void* releaseUser, DYNElementFn clear, void* clearUser) {
    auto* array = new (std::nothrow) DYNManagedArray;
    if (!array) return nullptr;
    if (!InitArray(array, kDYNManagedElementSize, capacity, increment)) {
        delete array;
        return nullptr;
    }
    array->init = init;
    array->initUser = initUser;
    array->release = release;
    array->releaseUser = releaseUser;
    array->clear = clear;
    array->clearUser = clearUser;
    return array;
}

void DYNArrDestroy(DYNArray* array) {
    if (!array) return;
    std::free(array->data);
    array->data = nullptr;
    delete array;
}

// Each stored pointer must come from malloc or a relative, since free is called on it. If the
// elements are not pointer-sized, only the array's own storage is freed.
void DYNArrDestroyPointers(DYNArray* array) {
    DYNArrClearPointers(array);
    DYNArrDestroy(array);
}

int DYNArrDestroyManaged(DYNManagedArray* array) {
    if (!array) return 0;
    // The range runs to capacity, not count, because DYNArrClearManaged leaves cleared elements in
    // slots beyond the count. The release callback must therefore accept slots that are still
    // zero. The storage is freed even if a release fails.
    const int ok = EachSlot(array, 0, array->capacity, array->release, array->releaseUser);
    std::free(array->data);
    delete array;
    return ok;
}

unsigned int DYNArrGetCount(const DYNArray* array) { return array ? array->count : 0; }

void* DYNArrGetData(const DYNArray* array) { return array ? array->data : nullptr; }

int DYNArrCapacityBytes(const DYNArray* array) { return array ? array->capacity * array->elementSize : 0; }

void* DYNArrGetAt(const DYNArray* array, int index) { return ValidIndex(array, index) ? Slot(array, index) : nullptr; }

void* DYNArrSetAt(DYNArray* array, int index, const void* source) {
    if (!ValidIndex(array, index) || !source) return nullptr;
    std::memcpy(Slot(array, index), source, Bytes(array, 1));
    return Slot(array, index);
}

// Returns newCount, so 0 is a success and callers have to test for a negative result.
int DYNArrSetSize(DYNArray* array, int newCount, int keep) {
    if (!array || newCount < 0) return -1;
    if (newCount > array->capacity) {
        if (array->fixed) return -1;
        // Rounds up to a multiple of the increment that is strictly greater than newCount. With
        // increment 4, a count of 10 gives (10 / 4 + 1) * 4 = 12, and a count of 8 also gives 12,
        // leaving spare room. The long long arithmetic lets the limit check below see a result too
        // large for int.
        const long long capacity = (static_cast<long long>(newCount) / array->increment + 1) * array->increment;
        if (capacity > 0x7fffffff || !Reallocate(array, static_cast<int>(capacity), keep)) return -1;
    }
    if (static_cast<unsigned int>(newCount) < array->count)
        std::memset(Slot(array, newCount), 0, Bytes(array, array->count - static_cast<unsigned int>(newCount)));
    array->count = static_cast<unsigned int>(newCount);
    return newCount;
}

void* DYNArrInsert(DYNArray* array, int index, const void* source, int n) {
    if (!array || !source || n <= 0 || index < 0 || static_cast<unsigned int>(index) > array->count) return nullptr;
    // A frozen array accepts new elements only at its end, so existing ones are not shifted;
    // DYNArrSetSize then refuses if they do not fit the capacity.
    if (array->fixed && static_cast<unsigned int>(index) != array->count) return nullptr;
    const int count = static_cast<int>(array->count);
    if (DYNArrSetSize(array, count + n, count) < 0) return nullptr;
    // Opens the gap after the count has been raised. With 5 elements, index 2 and n 2, the three
    // elements from slot 2 move to slot 4. The ranges can overlap, hence memmove.
    std::memmove(Slot(array, index + n), Slot(array, index), Bytes(array, count - index));
    std::memcpy(Slot(array, index), source, Bytes(array, n));
    return Slot(array, index);
}

void* DYNArrAppend(DYNArray* array, const void* source, int n) {
    return array ? DYNArrInsert(array, static_cast<int>(array->count), source, n) : nullptr;
}

int DYNArrInsertNew(DYNManagedArray* array, int index) {
    if (!array || !array->init || index < 0 || static_cast<unsigned int>(index) > array->count) return 0;
    if (array->fixed && static_cast<unsigned int>(index) != array->count) return 0;
    const int count = static_cast<int>(array->count);
    if (DYNArrSetSize(array, count + 1, array->capacity) < 0) return 0;
    // The element is set up in the slot after the last one, before anything is shifted. If the
    // callback fails, zeroing that slot and restoring the count leaves the other elements where
    // they were.
    if (!array->init(Slot(array, count), array->initUser)) {
        std::memset(Slot(array, count), 0, Bytes(array, 1));
        array->count = static_cast<unsigned int>(count);
        return 0;
    }
    if (index < count) {
        // A pointer-sized buffer is enough because DYNArrCreateManaged fixes the element size to
        // that of a pointer. The finished element is held here while the others move up one slot.
        unsigned char made[sizeof(void*)];
        std::memcpy(made, Slot(array, count), Bytes(array, 1));
        std::memmove(Slot(array, index + 1), Slot(array, index), Bytes(array, count - index));
        std::memcpy(Slot(array, index), made, Bytes(array, 1));
    }
    return 1;
}

int DYNArrAppendNew(DYNManagedArray* array) {
    return array ? DYNArrInsertNew(array, static_cast<int>(array->count)) : 0;
}

int DYNArrRemove(DYNArray* array, int start, int n) {
    if (!ValidIndex(array, start)) return 0;
    const int count = static_cast<int>(array->count);
    // On a frozen array only the last element can go, since removing an earlier one would shift
    // those behind it.
    if (array->fixed && start != count - 1) return 0;
    // A negative n, or one reaching past the end, means everything from start onwards.
    if (n < 0 || n > count - start) n = count - start;
    if (n == 0) return 1;
    // With 6 elements, start 1 and n 2, the three elements from slot 3 move to slot 1, then slots
    // 4 and 5 are zeroed and the count becomes 4.
    std::memmove(Slot(array, start), Slot(array, start + n), Bytes(array, count - start - n));
    std::memset(Slot(array, count - n), 0, Bytes(array, n));
    array->count = static_cast<unsigned int>(count - n);
    return 1;
}

int DYNArrRemoveManaged(DYNManagedArray* array, int start, int n) {
    if (!ValidIndex(array, start)) return 0;
    const int count = static_cast<int>(array->count);
    if (array->fixed && start != count - 1) return 0;
    if (n < 0 || n > count - start) n = count - start;
    // Release runs while the elements are still in their slots. The removal follows even if a
    // release failed, and the result is then 0.
    const int ok = EachSlot(array, start, start + n, array->release, array->releaseUser);
    return DYNArrRemove(array, start, n) && ok ? 1 : 0;
}

void DYNArrClear(DYNArray* array) {
    if (!array) return;
    if (array->count) std::memset(array->data, 0, Bytes(array, array->count));
    array->count = 0;
}

void DYNArrClearPointers(DYNArray* array) {
    // Without this size check, bytes of other element types would be read as pointers and freed.
    if (!array || array->elementSize != static_cast<int>(sizeof(void*))) return;
    for (unsigned int i = 0; i < array->count; ++i) {
        void* pointer = nullptr;
        std::memcpy(&pointer, Slot(array, i), sizeof pointer);
        std::free(pointer);
    }
    DYNArrClear(array);
}

int DYNArrClearManaged(DYNManagedArray* array) {
    if (!array) return 0;
    // Slots keep whatever the clear callback leaves in them; they are not zeroed. A later
    // DYNArrInsertNew passes such a slot to the init callback, which must cope with both a zero
    // slot and a cleared one.
    const int ok = EachSlot(array, 0, array->count, array->clear, array->clearUser);
    array->count = 0;
    return ok;
}

int DYNArrApply(DYNManagedArray* array, int index) {
    if (!ValidIndex(array, index) || !array->init) return 0;
    // Runs the init callback on an element that is already in use, so the callback must tolerate
    // being repeated.
    return array->init(Slot(array, index), array->initUser);
}

void DYNArrShrink(DYNArray* array) {
    if (!array || array->fixed || array->capacity == static_cast<int>(array->count)) return;
    // An empty array keeps one slot, so its capacity stays positive. If the smaller block cannot
    // be allocated, the array simply keeps its present one.
    const int capacity = array->count ? static_cast<int>(array->count) : 1;
    Reallocate(array, capacity, static_cast<int>(array->count));
}

int DYNArrShrinkManaged(DYNManagedArray* array) {
    if (!array) return 0;
    if (array->fixed || array->capacity == static_cast<int>(array->count)) return 1;
    int ok = 1;
    if (array->count) ok = EachSlot(array, array->count, array->capacity, array->release, array->releaseUser);
    DYNArrShrink(array);
    return ok;
}

int DYNArrSwap(DYNArray* array, int a, int b) {
    // The temporary buffer is only as large as a pointer, so wider elements are refused.
    if (!ValidIndex(array, a) || !ValidIndex(array, b) || array->elementSize > kDYNManagedElementSize) return 0;
    unsigned char held[sizeof(void*)];
    std::memcpy(held, Slot(array, a), Bytes(array, 1));
    std::memcpy(Slot(array, a), Slot(array, b), Bytes(array, 1));
    std::memcpy(Slot(array, b), held, Bytes(array, 1));
    return 1;
}

int DYNArrCompare(const DYNArray* array, int a, int b, DYNCompareFn compare, void* user) {
    if (!ValidIndex(array, a) || !ValidIndex(array, b) || !compare) return 0;
    return compare(Slot(array, a), Slot(array, b), user);
}

int DYNArrOrder(DYNArray* array, int a, int b, DYNCompareFn compare, void* user) {
    const int result = DYNArrCompare(array, a, b, compare, user);
    // Equal or already ordered elements stay put. A result of 3 swaps them, and anything else,
    // including an index out of range, counts as failure.
    if (result == 1 || result == 2) return 1;
    if (result == 3) return DYNArrSwap(array, a, b);
    return 0;
}

int DYNArrSort(DYNArray* array, int first, int last, DYNCompareFn compare, void* user) {
    if (!array || !compare || first < 0 || last < first || static_cast<unsigned int>(last) >= array->count) return 0;
    // The first pass brings the smallest element to first by ordering each later one against it.
    // The insertion loop below can then stop at first without comparing again.
    for (int i = first + 1; i <= last; ++i)
        if (!DYNArrOrder(array, first, i, compare, user)) return 0;
    std::unique_ptr<unsigned char[]> held(new (std::nothrow) unsigned char[Bytes(array, 1)]);
    if (!held) return 0;
    // Insertion sort on the rest: c moves down while element j sorts before element c, and j then
    // goes to c + 1. For 3, 1, 2 the first pass gives 1, 3, 2; then 2 sorts before 3, c reaches
    // slot 0, and inserting at slot 1 gives 1, 2, 3. A failed comparison returns 0 and leaves the
    // range partly sorted.
    for (int j = first + 2; j <= last; ++j) {
        int c = j - 1;
        for (;;) {
            if (c <= first) break;
            const int result = DYNArrCompare(array, j, c, compare, user);
            if (result == 0) return 0;
            if (result != 2) break;
            --c;
        }
        if (c + 1 == j) continue;
        std::memcpy(held.get(), Slot(array, j), Bytes(array, 1));
        std::memmove(Slot(array, c + 2), Slot(array, c + 1), Bytes(array, j - c - 1));
        std::memcpy(Slot(array, c + 1), held.get(), Bytes(array, 1));
    }
    return 1;
}

void DYNArrFreeze(DYNArray* array) {
    // From here on the block is neither grown nor shrunk. No function here resets the flag.
    if (array) array->fixed = 1;
}

void DYNArrSetFixed(DYNArray* array) { DYNArrFreeze(array); }

int DYNArrIsFrozen(const DYNArray* array) { return array && array->fixed ? 1 : 0; }
