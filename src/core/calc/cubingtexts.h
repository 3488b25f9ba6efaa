// The cubing's coefficient window and its messages keep fixed Spanish
// texts in every language.
#pragma once

namespace tablovane::cubingtexts {
constexpr const char *kTitle = "Cubicar:";
constexpr const char *kVolumeLabel = "Volumen maderable con corteza (dm3), del pie medio por especie, forma de cubicación y clase diamétrica";
constexpr const char *kFormLabel = "Forma de cubicacion";
constexpr const char *kClassHeading = "C.D";
constexpr const char *kBack = "Atras";
constexpr const char *kOk = "Ok";
constexpr const char *kSave = "Guardar";
constexpr const char *kOpenError = "Error al abrir archivo!";
constexpr const char *kSaveError = "Error al guardar archivo!";
constexpr const char *kSaved = "Tabla de Coef. Cúbicos guardada!";
} // namespace tablovane::cubingtexts
