#include "control_client.h"

#include <cutils/sockets.h>
#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

ControlMessage makeControlMessage(int action, const char* text) {
  ControlMessage message;
  memset(&message, 0, sizeof(message));
  message.action = action;
  strncpy(message.text, text, sizeof(message.text) - 1);
  return message;
}

int sendControlBytes(const void* data, size_t len) {
  int fd = socket_local_client(WAKESCOPE_SOCKET_NAME, ANDROID_SOCKET_NAMESPACE_ABSTRACT, SOCK_STREAM);
  if (fd < 0) return -1;
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < len) {
    ssize_t n = send(fd, bytes + done, len - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  return done == len ? 0 : -1;
}

int sendControlMessage(int action, const char* text) {
  const ControlMessage message = makeControlMessage(action, text);
  return sendControlBytes(&message, sizeof(message));
}
