/* A libc stand-in with the first six socket functions and no "recvfrom".
   Each returns its own marker so a test can tell whose function it called. */
int socket(int domain, int type, int protocol) {
  (void)domain; (void)type; (void)protocol;
  return 1001;
}
int connect(int fd, const void* addr, unsigned len) {
  (void)fd; (void)addr; (void)len;
  return 1002;
}
int close(int fd) {
  (void)fd;
  return 1003;
}
long read(int fd, void* buf, unsigned long count) {
  (void)fd; (void)buf; (void)count;
  return 1004;
}
long recv(int fd, void* buf, unsigned long len, int flags) {
  (void)fd; (void)buf; (void)len; (void)flags;
  return 1005;
}
long readv(int fd, const void* iov, int iovcnt) {
  (void)fd; (void)iov; (void)iovcnt;
  return 1006;
}
/* Present after the missing name: must never be bound. */
long write(int fd, const void* buf, unsigned long count) {
  (void)fd; (void)buf; (void)count;
  return 1008;
}
