/* lectern: reads PDF files and gives back their text as UTF-8.
 *
 * Threads: any number of threads may call at the same time. The last-error
 * text, the returned text and the search answer belong to the calling
 * thread; each thread sees only its own. A thread's storage is released by
 * its lectern_cleanup() or when it exits. The library starts no threads and
 * takes no locks.
 *
 * Every function that takes a path reads that whole file. Each thread keeps
 * the last document it loaded (the file's bytes, its object index and the
 * fonts parsed so far, about the file's size plus its index) and reuses it
 * when the next call names the same path and every byte read is unchanged;
 * results are exactly those of a fresh load. lectern_cleanup() releases it.
 */
#ifndef LECTERN_H
#define LECTERN_H

#if defined(__GNUC__)
#define LECTERN_API __attribute__((visibility("default")))
#else
#define LECTERN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Clears the last-error text. Always returns 1. Optional. */
LECTERN_API int lectern_init(void);

/* Clears the calling thread's last-error text, frees the text last returned
 * to it and releases its kept document. Optional. */
LECTERN_API void lectern_cleanup(void);

/* The calling thread's last-error text; never null, "" when nothing is
 * recorded. */
LECTERN_API const char *lectern_last_error(void);

/* Number of pages, or -1 on failure. */
LECTERN_API int lectern_page_count(const char *path);

/* Text of all pages joined by form feeds, or null on failure. The text
 * belongs to the library until the calling thread's next successful
 * extraction (this function or lectern_extract_page) or its
 * lectern_cleanup(). */
LECTERN_API const char *lectern_extract_all(const char *path);

/* Text of one page (1-based), or null on failure; owned as above. */
LECTERN_API const char *lectern_extract_page(const char *path, int page);

/* Writes the text of all pages to out_path: 1 on success, 0 on failure. */
LECTERN_API int lectern_to_file(const char *path, const char *out_path);

/* Pages that contain term, ignoring whitespace and ASCII case, as JSON:
 * {"found":true,"pages":[2,5],"count":2}. Never null; the answer is
 * overwritten by the calling thread's next search. */
LECTERN_API const char *lectern_search(const char *path, const char *term);

#ifdef __cplusplus
}
#endif

#endif
