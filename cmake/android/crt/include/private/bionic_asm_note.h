// The note type of the platform's ABI note (".note.android.ident").
#ifndef VTX_CRT_BIONIC_ASM_NOTE_H
#define VTX_CRT_BIONIC_ASM_NOTE_H
#define NT_ANDROID_TYPE_IDENT 1
#define NT_ANDROID_TYPE_PAD_SEGMENT 4
#endif
