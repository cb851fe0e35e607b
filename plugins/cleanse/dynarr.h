// dynarr: a growable array of fixed-size elements, and its managed variant whose pointer-sized
// elements are set up and released through callbacks. Plain functions over a record; results are
// 1 or 0, a count, -1, or a null pointer for failure. The slots from count to capacity are always
// zero: storage is zeroed when it is allocated and every removal zeroes what it frees.
#pragma once
#include <cstddef>

// A callback on one element (a pointer to it) with its user value; non-zero for success.
using DYNElementFn = int (*)(void* element, void* user);
// Compares two elements: 1 equal, 2 the first sorts before, 3 after, 0 failure.
using DYNCompareFn = int (*)(const void* a, const void* b, void* user);

struct DYNArray {
    unsigned char* data = nullptr;
    unsigned int count = 0;
    int elementSize = 0;
    int capacity = 0;
    int increment = 0;
    int fixed = 0;
};

// The managed variant: elements are pointers, and the callbacks come after the common part.
struct DYNManagedArray : DYNArray {
    DYNElementFn init = nullptr;
    void* initUser = nullptr;
    DYNElementFn release = nullptr;
    void* releaseUser = nullptr;
    DYNElementFn clear = nullptr;
    void* clearUser = nullptr;
    int managed = 1;
};

// The size of a managed array's elements (and the most that DYNArrSwap exchanges).
inline constexpr int kDYNManagedElementSize = static_cast<int>(sizeof(void*));

DYNArray* DYNArrCreate(int elementSize, int capacity, int increment);
DYNManagedArray* DYNArrCreateManaged(int capacity, int increment, DYNElementFn init, void* initUser,
                                     DYNElementFn release, void* releaseUser, DYNElementFn clear, void* clearUser);
void DYNArrDestroy(DYNArray* array);
void DYNArrDestroyPointers(DYNArray* array);
int DYNArrDestroyManaged(DYNManagedArray* array);

unsigned int DYNArrGetCount(const DYNArray* array);
void* DYNArrGetData(const DYNArray* array);
int DYNArrCapacityBytes(const DYNArray* array);
void* DYNArrGetAt(const DYNArray* array, int index);
void* DYNArrSetAt(DYNArray* array, int index, const void* source);

void* DYNArrInsert(DYNArray* array, int index, const void* source, int n);
void* DYNArrAppend(DYNArray* array, const void* source, int n);
int DYNArrInsertNew(DYNManagedArray* array, int index);
int DYNArrAppendNew(DYNManagedArray* array);

int DYNArrRemove(DYNArray* array, int start, int n);
int DYNArrRemoveManaged(DYNManagedArray* array, int start, int n);
void DYNArrClear(DYNArray* array);
void DYNArrClearPointers(DYNArray* array);
int DYNArrClearManaged(DYNManagedArray* array);
int DYNArrApply(DYNManagedArray* array, int index);

// Count becomes newCount; storage grows (keeping the first keep elements) when it must. The new
// count, or -1.
int DYNArrSetSize(DYNArray* array, int newCount, int keep);
void DYNArrShrink(DYNArray* array);
int DYNArrShrinkManaged(DYNManagedArray* array);

int DYNArrSwap(DYNArray* array, int a, int b);
int DYNArrCompare(const DYNArray* array, int a, int b, DYNCompareFn compare, void* user);
int DYNArrOrder(DYNArray* array, int a, int b, DYNCompareFn compare, void* user);
int DYNArrSort(DYNArray* array, int first, int last, DYNCompareFn compare, void* user);

void DYNArrFreeze(DYNArray* array);
void DYNArrSetFixed(DYNArray* array);
int DYNArrIsFrozen(const DYNArray* array);
