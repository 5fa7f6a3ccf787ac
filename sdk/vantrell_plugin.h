/*
 * Vantrell format plug-ins: the contract between the editor and an ex_*.dll
 * (writer, exports Registreer and Save) or im_*.dll (reader, exports
 * Registreer and Load), plus helpers that make, copy and release the texts and
 * row arrays that cross between them.
 *
 * Memory rule: every text and row array that crosses, in either direction, is
 * a reference-counted block of the one heap every module of the process
 * shares: on Windows the process heap (GetProcessHeap), since each C runtime
 * has a heap of its own; elsewhere the C heap (malloc/free). Whoever drops
 * the last reference releases the block. A plug-in hands back only blocks
 * made with these helpers, never a constant in its own image.
 *
 * Texts are UTF-8, the file name passed to Load and Save included. The editor
 * never calls a plug-in from two threads at once.
 *
 * Layout (little-endian): a text reference is the address of its first byte,
 * or 0 for the empty text. The 32-bit length (terminator not counted) is 4
 * bytes before it and the 32-bit reference count 8 bytes before it (-1: a
 * constant, never released); a zero byte follows the text. A row array
 * reference (TKolommen) is the address of row 0, or 0 for no rows, with the
 * 32-bit row count 4 bytes before it and the 32-bit reference count 8 bytes
 * before it. A row (TKolom) is three text references: description, program
 * file, parameters. Addresses are as wide as the platform's (4 or 8 bytes);
 * counts and lengths stay 32-bit.
 */
#ifndef VANTRELL_PLUGIN_H
#define VANTRELL_PLUGIN_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define VT_CALL __stdcall
#else
#define VT_CALL
#endif

#if defined(_WIN32)
#define VT_EXPORT __declspec(dllexport)
#else
#define VT_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef char* VtText;
typedef VtText TKolom[3];
typedef TKolom* TKolommen;

enum { VT_DESCRIPTION = 0, VT_PROGRAM_FILE = 1, VT_PARAMETERS = 2 };

/* The filter every plug-in of the editor's own batch-file format answers. */
#define VT_DEFAULT_FILTER "Windows Command (*.cmd)|*.cmd"

/* Export signatures, looked up by these exact names. */
typedef void(VT_CALL* VtRegistreerFn)(VtText* filter);
typedef void(VT_CALL* VtLoadFn)(VtText fileName, TKolommen* rows, VtText* programPath, VtText* title, uint8_t* cmdow,
                                int32_t* increment);
/* cmdow: only the lowest byte carries the value (0 false, 1 true). */
typedef void(VT_CALL* VtSaveFn)(VtText fileName, TKolommen rows, VtText programPath, VtText title, uint32_t cmdow,
                                int32_t increment);
/* Optional: called after Load or Save; a non-empty answer is the error the call met. */
typedef void(VT_CALL* VtLastErrorFn)(VtText* message);

/* ---- the shared heap ---- */

#if defined(_WIN32)
static inline void* vt_mem_alloc(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }
static inline void* vt_mem_alloc_zeroed(size_t size) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size); }
static inline void* vt_mem_realloc(void* block, size_t size) { return HeapReAlloc(GetProcessHeap(), 0, block, size); }
static inline void vt_mem_free(void* block) { HeapFree(GetProcessHeap(), 0, block); }
#else
static inline void* vt_mem_alloc(size_t size) { return malloc(size); }
static inline void* vt_mem_alloc_zeroed(size_t size) { return calloc(1, size); }
static inline void* vt_mem_realloc(void* block, size_t size) { return realloc(block, size); }
static inline void vt_mem_free(void* block) { free(block); }
#endif

/* ---- texts ---- */

typedef struct {
  int32_t refCount;
  int32_t length;
} VtBlockHeader;

static inline VtBlockHeader* vt_header_of(void* reference) { return (VtBlockHeader*)((char*)reference - 8); }

/* Makes a text holding length bytes into *text (0, the empty text, for
   length 0). Returns 0 when memory runs out (*text is then 0), else 1. */
static inline int vt_text_try_new(const char* bytes, int32_t length, VtText* text) {
  char* block;
  *text = 0;
  if (length <= 0) return 1;
  block = (char*)vt_mem_alloc(8 + (size_t)length + 1);
  if (!block) return 0;
  ((VtBlockHeader*)block)->refCount = 1;
  ((VtBlockHeader*)block)->length = length;
  memcpy(block + 8, bytes, (size_t)length);
  block[8 + length] = 0;
  *text = block + 8;
  return 1;
}

/* A new text holding length bytes; 0 (the empty text) for length 0 or when
   memory runs out. vt_text_try_new tells the two apart. */
static inline VtText vt_text_new(const char* bytes, int32_t length) {
  VtText text;
  vt_text_try_new(bytes, length, &text);
  return text;
}

static inline VtText vt_text_from_cstr(const char* text) { return vt_text_new(text, (int32_t)strlen(text)); }

static inline int32_t vt_text_length(VtText text) { return text ? vt_header_of(text)->length : 0; }

/* The bytes of a text, never a null pointer. */
static inline const char* vt_text_data(VtText text) { return text ? text : ""; }

/* A new text with the same bytes; the copy has a reference count of its own. */
static inline VtText vt_text_copy(VtText text) { return vt_text_new(vt_text_data(text), vt_text_length(text)); }

static inline void vt_text_addref(VtText text) {
  if (text && vt_header_of(text)->refCount > 0) ++vt_header_of(text)->refCount;
}

/* Drops one reference and sets *text to the empty text. */
static inline void vt_text_release(VtText* text) {
  VtText t = *text;
  *text = 0;
  if (!t || vt_header_of(t)->refCount < 0) return;
  if (--vt_header_of(t)->refCount == 0) vt_mem_free(vt_header_of(t));
}

/* Stores a text into a variable, dropping what it held. Takes over the reference. */
static inline void vt_text_store(VtText* variable, VtText text) {
  vt_text_release(variable);
  *variable = text;
}

/* ---- row arrays ---- */

static inline int32_t vt_rows_count(TKolommen rows) { return rows ? vt_header_of(rows)->length : 0; }

/* A new array of count rows, every text empty; 0 for count 0 or when memory runs out. */
/* Whether an array of count rows has a size the address space can hold:
   on a 32-bit system the size of a few hundred million rows wraps around. */
static inline int vt_rows_fit(int32_t count) { return (size_t)count <= (SIZE_MAX - 8) / sizeof(TKolom); }

static inline TKolommen vt_rows_new(int32_t count) {
  char* block;
  if (count <= 0 || !vt_rows_fit(count)) return 0;
  block = (char*)vt_mem_alloc_zeroed(8 + (size_t)count * sizeof(TKolom));
  if (!block) return 0;
  ((VtBlockHeader*)block)->refCount = 1;
  ((VtBlockHeader*)block)->length = count;
  return (TKolommen)(block + 8);
}

static inline void vt_rows_addref(TKolommen rows) {
  if (rows && vt_header_of(rows)->refCount > 0) ++vt_header_of(rows)->refCount;
}

/* Drops one reference; the last one releases every text of every row. */
static inline void vt_rows_release(TKolommen* rows) {
  TKolommen r = *rows;
  int32_t i, c;
  *rows = 0;
  if (!r || vt_header_of(r)->refCount < 0) return;
  if (--vt_header_of(r)->refCount > 0) return;
  for (i = 0; i < vt_header_of(r)->length; ++i)
    for (c = 0; c < 3; ++c) vt_text_release(&r[i][c]);
  vt_mem_free(vt_header_of(r));
}

/* A new array with copies of every text; 0 when memory runs out. */
static inline TKolommen vt_rows_copy(TKolommen rows) {
  int32_t count = vt_rows_count(rows), i, c;
  TKolommen copy = vt_rows_new(count);
  if (!copy) return 0;
  for (i = 0; i < count; ++i)
    for (c = 0; c < 3; ++c) {
      copy[i][c] = vt_text_copy(rows[i][c]);
      if (rows[i][c] && !copy[i][c]) {
        vt_rows_release(&copy);
        return 0;
      }
    }
  return copy;
}

/* Grows or shrinks an array held by one reference; new rows are empty.
   Returns 0 when memory runs out (the array is then unchanged). */
static inline int vt_rows_resize(TKolommen* rows, int32_t count) {
  int32_t old = vt_rows_count(*rows), i, c;
  char* block;
  if (count <= 0) {
    vt_rows_release(rows);
    return 1;
  }
  if (!vt_rows_fit(count)) return 0;
  if (!*rows) {
    *rows = vt_rows_new(count);
    return *rows != 0;
  }
  for (i = count; i < old; ++i)
    for (c = 0; c < 3; ++c) vt_text_release(&(*rows)[i][c]);
  block = (char*)vt_mem_realloc(vt_header_of(*rows), 8 + (size_t)count * sizeof(TKolom));
  if (!block) return 0;
  if (count > old) memset(block + 8 + (size_t)old * sizeof(TKolom), 0, (size_t)(count - old) * sizeof(TKolom));
  ((VtBlockHeader*)block)->length = count;
  *rows = (TKolommen)(block + 8);
  return 1;
}

#ifdef __cplusplus
}
#endif

#endif
