// Preloaded into the program by scripts/measure-wayland.sh: counts the
// frames (ticks read from a timerfd) and the calls into the C allocator,
// those made straight from the program's own code (the executable, or the
// C++ library's operator new that it calls) apart, and writes the counts to
// the file named by GRAVITY_COUNTS every 100 ms as "frames allocations own".
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

// Stands in front of the C library's allocator, timerfd_create, close and read, notes each call in
// shared atomic counters and passes it on. Start first records where the executable's and
// libstdc++'s code lies, then lets Count compare return addresses with those ranges, and last
// starts the Report thread that writes the totals out. The allocator wrappers call glibc's __libc_
// entry points directly, since looking the originals up with dlsym could itself allocate and come
// back into them.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

enum { kMaxFds = 1024, kOwnRanges = 2 };

static atomic_uint_least64_t frames, allocations, own;
static atomic_bool timerFd[kMaxFds];
static uintptr_t ownBegin[kOwnRanges], ownEnd[kOwnRanges];
// Stays 0 until Start has filled the ranges; allocations before that enter the total but not own.
static atomic_bool attributing;

static int FindCode(struct dl_phdr_info* info, size_t size, void* data) {
    (void)size;
    (void)data;
    const char* name = info->dlpi_name;
    const int executable = name == NULL || *name == '\0';
    // Also serves as the index into the ranges: 0 for the executable, which the loader lists with
    // an empty name, 1 for libstdc++.
    const int cxx = name != NULL && strstr(name, "libstdc++") != NULL;
    if (!executable && !cxx) {
        return 0;
    }
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)* header = &info->dlpi_phdr[i];
        if (header->p_type == PT_LOAD && (header->p_flags & PF_X) != 0) {
            ownBegin[cxx] = info->dlpi_addr + header->p_vaddr;
            ownEnd[cxx] = ownBegin[cxx] + header->p_memsz;
        }
    }
    // Zero keeps dl_iterate_phdr going to the next object; any other value would end the walk.
    return 0;
}

static void Count(const void* caller) {
    atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed);
    if (!atomic_load_explicit(&attributing, memory_order_relaxed)) {
        return;
    }
    const uintptr_t address = (uintptr_t)caller;
    for (int i = 0; i < kOwnRanges; ++i) {
        // The end is exclusive. A range that was never found stays 0 to 0 and matches no address.
        if (address >= ownBegin[i] && address < ownEnd[i]) {
            atomic_fetch_add_explicit(&own, 1, memory_order_relaxed);
        }
    }
}

void* malloc(size_t size) {
    // The return address has to be taken here: inside Count it would point into this wrapper
    // instead of its caller.
    Count(__builtin_return_address(0));
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_realloc(pointer, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** pointer, size_t alignment, size_t size) {
    Count(__builtin_return_address(0));
    *pointer = __libc_memalign(alignment, size);
    return *pointer != NULL ? 0 : 12 /* ENOMEM */;
}

int timerfd_create(int clock, int flags) {
    static int (*next)(int, int);
    if (next == NULL) {
        // RTLD_NEXT skips this library's own definition, which would otherwise call itself without
        // end.
        next = (int (*)(int, int))dlsym(RTLD_NEXT, "timerfd_create");
    }
    const int fd = next(clock, flags);
    // Descriptors from 1024 up are not tracked, so their ticks are not counted.
    if (fd >= 0 && fd < kMaxFds) {
        atomic_store(&timerFd[fd], 1);
    }
    return fd;
}

int close(int fd) {
    static int (*next)(int);
    if (next == NULL) {
        next = (int (*)(int))dlsym(RTLD_NEXT, "close");
    }
    if (fd >= 0 && fd < kMaxFds) {
        // Cleared before the real close: once the number is free, another thread may get it for a
        // new timer, and a late clear would wipe that timer's mark.
        atomic_store(&timerFd[fd], 0);
    }
    return next(fd);
}

static void CountTicks(int fd, ssize_t got) {
    // A successful timerfd read yields one 8-byte expiration count. A read that reports 3 missed
    // expirations still adds one frame, and a failed read (-1) adds none.
    if (got == (ssize_t)sizeof(uint64_t) && fd >= 0 && fd < kMaxFds && atomic_load(&timerFd[fd])) {
        atomic_fetch_add_explicit(&frames, 1, memory_order_relaxed);
    }
}

ssize_t read(int fd, void* buffer, size_t size) {
    static ssize_t (*next)(int, void*, size_t);
    if (next == NULL) {
        next = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    }
    const ssize_t got = next(fd, buffer, size);
    CountTicks(fd, got);
    return got;
}

ssize_t __read_chk(int fd, void* buffer, size_t size, size_t room) {
    (void)room;
    // Goes through the read above, so that fortified calls are counted too.
    return read(fd, buffer, size);
}

// Fixed-width lines written over each other, so that a reader never sees a
// shorter line with the tail of the one before.
static void* Report(void* data) {
    const int fd = (int)(intptr_t)data;
    const struct timespec period = {0, 100 * 1000 * 1000};
    char line[80];
    for (;;) {
        nanosleep(&period, NULL);
        const int length = snprintf(
            line, sizeof line, "%20llu %20llu %20llu\n", (unsigned long long)atomic_load(&frames),
            (unsigned long long)atomic_load(&allocations), (unsigned long long)atomic_load(&own));
        // Three 20-digit fields, two spaces and the newline make 63 characters, always at offset
        // 0. A failed or short write ends the reporting, while the counting goes on.
        if (pwrite(fd, line, (size_t)length, 0) != length) {
            break;
        }
    }
    return NULL;
}

__attribute__((constructor)) static void Start(void) {
    dl_iterate_phdr(FindCode, NULL);
    atomic_store(&attributing, 1);
    const char* path = getenv("GRAVITY_COUNTS");
    const int fd = path != NULL ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    pthread_t thread;
    if (fd >= 0 && pthread_create(&thread, NULL, Report, (void*)(intptr_t)fd) == 0) {
        pthread_detach(thread);
    }
}
