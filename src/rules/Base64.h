// Base64 decoding of the standard alphabet ("A"-"Z", "a"-"z", "0"-"9", "+", "/"; padding "=").
//
// Only the leading run of alphabet characters counts: the first other character (the padding "=", a NUL,
// a space) ends the text. For a run of k characters:
//   Base64decode_len  = ((k + 3) / 4) * 3 + 1     bytes the output buffer needs (room for a final NUL)
//   Base64decode      = ((k + 3) / 4) * 3 - p     bytes decoded, p = (4 - k % 4) % 4
// A final group of 2 or 3 characters gives 1 or 2 bytes; a lone final character gives none.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

int Base64decode_len(const char* text);
// Decodes into `out` (at least Base64decode_len(text) bytes), writes a NUL after the decoded bytes and
// returns their number.
int Base64decode(char* out, const char* text);

#ifdef __cplusplus
}
#endif
