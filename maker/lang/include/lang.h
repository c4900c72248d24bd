/* lang: the language setting of the scanning application, a plain C API.
 *
 * The application calls lang_initialize once at start and lang_set_code_page once its translation
 * catalogues are installed (936 for Chinese, 20127 for English). The library only records the code
 * page; lang_get_code_page reads it back. Every call is safe from any thread and answers 0. */
#ifndef LANG_H
#define LANG_H

#if defined(LANG_BUILDING)
#define LANG_API __attribute__((visibility("default")))
#else
#define LANG_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Code pages the application hands over. */
enum { LANG_CODE_PAGE_CHINESE = 936, LANG_CODE_PAGE_ENGLISH = 20127 };

/* Starts the library; flags are reserved (0). Forgets a code page recorded before. */
LANG_API int lang_initialize(int flags);
/* Records the code page of the application's texts. */
LANG_API int lang_set_code_page(int codePage);
/* The code page recorded last, 0 when none has been since lang_initialize or the load. */
LANG_API int lang_get_code_page(void);

#ifdef __cplusplus
}
#endif

#endif /* LANG_H */
