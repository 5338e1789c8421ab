/* Preloaded after the agent: at the pthread_create call numbered by
 * VTX_FORK_AT_THREAD (the agent's fourth when it is the application's first
 * threads), once the new thread has started and tracking is on, the process
 * forks right there, inside the agent's thread start. The child tells on
 * stderr whether it tracks ("thread-start child tracking 0|1") and ends. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static int calls;

static int loadInt(const char* name) {
  int* word = (int*)dlsym(RTLD_DEFAULT, name);
  return word != NULL ? __atomic_load_n(word, __ATOMIC_ACQUIRE) : -2;
}

static void forkHere(void) {
  for (int waited = 0; waited < 2000 && loadInt("enableECOSOCK") != 1; ++waited) {
    struct timespec ts = {0, 1000000L};
    nanosleep(&ts, NULL);
  }
  pid_t child = fork();
  if (child == 0) {
    dprintf(2, "thread-start child tracking %d\n", loadInt("enableECOSOCK"));
    _exit(0);
  }
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*body)(void*),
                   void* arg) {
  int (*real)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) =
      (int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*))dlsym(
          RTLD_NEXT, "pthread_create");
  int rc = real != NULL ? real(thread, attr, body, arg) : -1;
  const char* at = getenv("VTX_FORK_AT_THREAD");
  if (rc == 0 && at != NULL && __atomic_add_fetch(&calls, 1, __ATOMIC_SEQ_CST) == atoi(at)) {
    forkHere();
  }
  return rc;
}
