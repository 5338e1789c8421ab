/* Loaded by the application with dlopen: its constructor, run while the
 * loader's lock is held, starts a thread whose socket call is the process's
 * first, waits until that call is under way, and forks. The child ends at
 * once; "constructor forked" is told on stderr when the parent saw it end. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static int socketCalled;

static void* openSocket(void* unused) {
  (void)unused;
  __atomic_store_n(&socketCalled, 1, __ATOMIC_SEQ_CST);
  close(socket(AF_INET, SOCK_STREAM, 0));
  return NULL;
}

static int loadInt(const char* name) {
  int* word = (int*)dlsym(RTLD_DEFAULT, name);
  return word != NULL ? __atomic_load_n(word, __ATOMIC_ACQUIRE) : 0;
}

static void pauseMs(int ms) {
  struct timespec ts = {0, ms * 1000000L};
  nanosleep(&ts, NULL);
}

__attribute__((constructor)) static void forkWhileTheFirstSocketCallRuns(void) {
  pthread_t thread;
  if (pthread_create(&thread, NULL, openSocket, NULL) != 0) return;
  /* The call binds the agent's real functions unless they are bound. */
  for (int waited = 0; waited < 2000; ++waited) {
    if (__atomic_load_n(&socketCalled, __ATOMIC_SEQ_CST) &&
        (loadInt("initializing") == 1 || loadInt("initialized") == 1)) {
      break;
    }
    pauseMs(1);
  }
  pauseMs(20);
  pid_t child = fork();
  /* Straight to the kernel: a sanitizer's exit checks would count the
   * thread the child does not have. */
  if (child == 0) syscall(SYS_exit_group, 0);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    dprintf(2, "constructor forked\n");
  }
  pthread_join(thread, NULL);
}
