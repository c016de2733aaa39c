// A page starts no programs. The engine opens web addresses through the opener the browser
// build installs (window.open); this answers the desktop's way of opening them, should
// anything still ask, as a system without processes would.
#include <errno.h>
#include <spawn.h>

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  (void)pid, (void)file, (void)actions, (void)attributes, (void)argv, (void)envp;
  return ENOSYS;
}
