// What a program's start file hands the platform's C library: the entry into
// __libc_init and the arrays of constructors and destructors. The counts
// follow the three pointers, which a dynamic program's loader alone reads.
#ifndef VTX_CRT_LIBC_INIT_COMMON_H
#define VTX_CRT_LIBC_INIT_COMMON_H

#include <stddef.h>
#include <sys/cdefs.h>

typedef void init_func_t(int, char*[], char*[]);
typedef void fini_func_t(void);

typedef struct {
  init_func_t** preinit_array;
  init_func_t** init_array;
  fini_func_t** fini_array;
  size_t preinit_array_count;
  size_t init_array_count;
  size_t fini_array_count;
} structors_array_t;

__BEGIN_DECLS
extern int main(int argc, char** argv, char** env);
__noreturn void __libc_init(void* raw_args, void (*onexit)(void), int (*slingshot)(int, char**, char**),
                            structors_array_t const* const structors);
__END_DECLS

#endif
