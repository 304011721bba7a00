// The program's allocator. Every program we build links this file and mimalloc, whose malloc and free take
// the C library's place for the whole process: qpdf, poppler, Qt and our own code all allocate from it.
// Opening a long file builds and frees qpdf's table of some hundreds of thousands of objects, and mimalloc
// does that work in far fewer instructions and page faults than the C library's allocator.
//
// operator new and delete are defined here on mimalloc too, for the same process-wide reach. mimalloc's own
// operator new cannot see the new-handler and ends the program when an allocation fails; this one calls the
// handler as the standard asks, so that pdf::MemoryWatch still counts an allocation that fails and the
// failure still comes as std::bad_alloc.
#include <cstddef>
#include <mimalloc.h>
#include <new>

namespace {

// mimalloc asks the kernel for 2 MB pages (transparent huge pages) for the memory it takes: a quarter of the
// page faults where a file's tables run to tens of MB. The option must be on before mimalloc takes its first
// segment of the address space, which the first allocation of the libraries' start-up does (the C++
// runtime's own pool): the executable's preinit functions run before any library's initialiser, and this
// one is the first of them.
void use_large_pages(int, char**, char**) {
    mi_option_enable(mi_option_large_os_pages);
}
[[gnu::section(".preinit_array"), gnu::used]] void (*const set_large_pages)(int, char**,
                                                                            char**) = use_large_pages;

void* allocate(std::size_t size) {
    for (;;) {
        if (void* p = mi_malloc(size)) {
            return p;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

void* allocate(std::size_t size, std::align_val_t alignment) {
    for (;;) {
        if (void* p = mi_malloc_aligned(size, static_cast<std::size_t>(alignment))) {
            return p;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

template <typename... Args>
void* allocate_or_null(Args... args) noexcept {
    try {
        return allocate(args...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, alignment);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_or_null(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_or_null(size);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, alignment);
}

void operator delete(void* p) noexcept {
    mi_free(p);
}
void operator delete[](void* p) noexcept {
    mi_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    mi_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    mi_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    mi_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    mi_free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    mi_free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    mi_free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    mi_free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    mi_free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    mi_free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    mi_free(p);
}
