// What the platform's start files take from its private assembly header: on
// 32-bit ARM no program property note is emitted.
#ifndef VTX_CRT_BIONIC_ASM_H
#define VTX_CRT_BIONIC_ASM_H
#define __bionic_asm_custom_note_gnu_section()
#endif
