#!/usr/bin/env python3
"""Writes the caliper's word files (the menu words and prompts that every
program file carries to the caliper) from the word table below.

The table is the one place where the caliper vocabulary is edited; the
files in data/files are generated from it and committed:

  InterpreterWords.txt, ExtraWords.txt   Windows-1252, a title line, then one
      line per word with a tab-terminated column for each of the languages
      Finnish, English, Spanish, German, Czech, Russian, French, Latvian,
      Portuguese (columns 0 to 8). Czech and Russian are written there in
      plain Latin letters, since Windows-1252 cannot hold them.
  InterpreterWordsCZ.txt, ExtraWordsCZ.txt   Czech, Windows-1250
  InterpreterWordsRU.txt, ExtraWordsRU.txt   Russian, Windows-1251
  InterpreterWordsPO.txt, ExtraWordsPO.txt   Polish, Windows-1250
      one word per line, no title line.

Every file has CR LF line ends. Standard library only.

Usage: make_wordfiles.py [--out DIR] [--check]
  --out DIR  where to write the files (default: data/files of this checkout)
  --check    write nothing; exit 1 if the files in DIR differ from the table
"""

import argparse
import os
import sys
import unicodedata

# A caliper display line holds 16 characters.
MAX_WORD_LENGTH = 16

# Column order of a word row below.
LANGUAGES = ("fi", "en", "es", "de", "cs", "ru", "fr", "lv", "pt", "pl")

# Interpreter words: the caliper's menus, prompts and messages, in the
# caliper's order. Latvian is written without its special letters.
INTERPRETER_WORDS = [
    # fi, en, es, de, cs, ru, fr, lv, pt, pl
    ("Otsikko", "Header", "Cabecera", "Kopfdaten", "Hlavička", "Заголовок", "En-tête", "Galvene", "Cabeçalho", "Nagłówek"),
    ("Kuvio", "Lot", "Lote", "Bestand", "Porost", "Участок", "Lot", "Nogabals", "Lote", "Wydzielenie"),
    ("Puu", "Tree", "Árbol", "Baum", "Strom", "Дерево", "Arbre", "Koks", "Árvore", "Drzewo"),
    ("Puulaji", "Species", "Especie", "Baumart", "Dřevina", "Порода", "Essence", "Suga", "Espécie", "Gatunek"),
    ("Läpimitta", "Diameter", "Diámetro", "Durchmesser", "Průměr", "Диаметр", "Diamètre", "Caurmers", "Diâmetro", "Średnica"),
    ("Pituus", "Height", "Altura", "Höhe", "Výška", "Высота", "Hauteur", "Augstums", "Altura", "Wysokość"),
    ("Tallenna", "Save", "Guardar", "Speichern", "Uložit", "Сохранить", "Enregistrer", "Saglabat", "Gravar", "Zapisz"),
    ("Poista", "Delete", "Borrar", "Löschen", "Smazat", "Удалить", "Supprimer", "Dzest", "Apagar", "Usuń"),
    ("Lähetä", "Send", "Enviar", "Senden", "Odeslat", "Отправить", "Envoyer", "Sutit", "Enviar", "Wyślij"),
    ("Vastaanota", "Receive", "Recibir", "Empfangen", "Přijmout", "Принять", "Recevoir", "Sanemt", "Receber", "Odbierz"),
    ("Kyllä", "Yes", "Sí", "Ja", "Ano", "Да", "Oui", "Ja", "Sim", "Tak"),
    ("Ei", "No", "No", "Nein", "Ne", "Нет", "Non", "Ne", "Não", "Nie"),
    ("Akku heikko", "Battery low", "Batería baja", "Batterie schwach", "Slabá baterie", "Слабая батарея", "Batterie faible", "Baterija vaja", "Bateria fraca", "Słaba bateria"),
    ("Muisti täynnä", "Memory full", "Memoria llena", "Speicher voll", "Paměť plná", "Память заполнена", "Mémoire pleine", "Atmina pilna", "Memória cheia", "Pamięć pełna"),
    ("Aloita siirto?", "Begin transfer?", "¿Transferir?", "Übertragen?", "Zahájit přenos?", "Начать обмен?", "Transférer ?", "Sakt parsutit?", "Transferir?", "Zacząć transfer?"),
    ("Siirto valmis", "Transfer ready", "Transf. completa", "Übertr. fertig", "Přenos dokončen", "Передача готова", "Transfert fini", "Parsutits", "Transf. pronta", "Transfer gotowy"),
    ("Ohjelma", "Program", "Programa", "Programm", "Program", "Программа", "Programme", "Programma", "Programa", "Program"),
    ("Uusi kuvio", "New lot", "Nuevo lote", "Neuer Bestand", "Nový porost", "Новый участок", "Nouveau lot", "Jauns nogabals", "Novo lote", "Nowe wydzielenie"),
    ("Seuraava puu", "Next tree", "Árbol siguiente", "Nächster Baum", "Další strom", "След. дерево", "Arbre suivant", "Nakamais koks", "Próxima árvore", "Następne drzewo"),
    ("Muokkaa", "Edit", "Editar", "Bearbeiten", "Upravit", "Изменить", "Modifier", "Labot", "Editar", "Edytuj"),
    ("Takaisin", "Back", "Atrás", "Zurück", "Zpět", "Назад", "Retour", "Atpakal", "Voltar", "Wstecz"),
    ("OK", "OK", "OK", "OK", "OK", "ОК", "OK", "OK", "OK", "OK"),
    ("Peruuta", "Cancel", "Cancelar", "Abbrechen", "Zrušit", "Отмена", "Annuler", "Atcelt", "Cancelar", "Anuluj"),
    ("Virhe", "Error", "Error", "Fehler", "Chyba", "Ошибка", "Erreur", "Kluda", "Erro", "Błąd"),
    ("Lataa", "Load", "Cargar", "Laden", "Nahrát", "Загрузить", "Charger", "Ieladet", "Carregar", "Załaduj"),
    ("Valikko", "Menu", "Menú", "Menü", "Nabídka", "Меню", "Menu", "Izvelne", "Menu", "Menu"),
    ("Asetukset", "Settings", "Ajustes", "Einstellungen", "Nastavení", "Настройки", "Réglages", "Iestatijumi", "Definições", "Ustawienia"),
    ("Kieli", "Language", "Idioma", "Sprache", "Jazyk", "Язык", "Langue", "Valoda", "Língua", "Język"),
    ("Päivämäärä", "Date", "Fecha", "Datum", "Datum", "Дата", "Date", "Datums", "Data", "Data"),
    ("Aika", "Time", "Hora", "Uhrzeit", "Čas", "Время", "Heure", "Laiks", "Hora", "Czas"),
    ("Tyhjennä muisti?", "Clear memory?", "¿Borrar memoria?", "Alles löschen?", "Smazat paměť?", "Очистить память?", "Vider mémoire ?", "Dzest atminu?", "Apagar memória?", "Wyczyść pamięć?"),
    ("Oletko varma?", "Are you sure?", "¿Está seguro?", "Sind Sie sicher?", "Jste si jistý?", "Вы уверены?", "Êtes-vous sûr ?", "Vai tiesam?", "Tem a certeza?", "Czy na pewno?"),
    ("Arvo", "Value", "Valor", "Wert", "Hodnota", "Значение", "Valeur", "Vertiba", "Valor", "Wartość"),
    ("Liian pieni", "Too small", "Muy pequeño", "Zu klein", "Příliš malá", "Слишком мало", "Trop petit", "Par mazu", "Muito pequeno", "Za mała"),
    ("Liian suuri", "Too large", "Muy grande", "Zu groß", "Příliš velká", "Слишком много", "Trop grand", "Par lielu", "Muito grande", "Za duża"),
    ("Vapaa muisti", "Free memory", "Memoria libre", "Freier Speicher", "Volná paměť", "Своб. память", "Mémoire libre", "Briva atmina", "Memória livre", "Wolna pamięć"),
    ("Puita", "Trees", "Árboles", "Bäume", "Stromy", "Деревья", "Arbres", "Koki", "Árvores", "Drzewa"),
    ("Mittaa", "Measure", "Medir", "Messen", "Měřit", "Измерить", "Mesurer", "Merit", "Medir", "Mierz"),
    ("Odotetaan", "Waiting", "Esperando", "Warten", "Čekání", "Ожидание", "Attente", "Gaida", "Aguardando", "Oczekiwanie"),
    ("Sammuta", "Power off", "Apagar", "Ausschalten", "Vypnout", "Выключить", "Éteindre", "Izslegt", "Desligar", "Wyłącz"),
]

# Extra words: settings, counters and notices of the caliper.
EXTRA_WORDS = [
    # fi, en, es, de, cs, ru, fr, lv, pt, pl
    ("Kalibroi", "Calibrate", "Calibrar", "Kalibrieren", "Kalibrovat", "Калибровка", "Calibrer", "Kalibret", "Calibrar", "Kalibruj"),
    ("Kontrasti", "Contrast", "Contraste", "Kontrast", "Kontrast", "Контраст", "Contraste", "Kontrasts", "Contraste", "Kontrast"),
    ("Ääni", "Sound", "Sonido", "Ton", "Zvuk", "Звук", "Son", "Skana", "Som", "Dźwięk"),
    ("Taustavalo", "Backlight", "Luz de fondo", "Beleuchtung", "Podsvícení", "Подсветка", "Rétroéclairage", "Apgaismojums", "Luz de fundo", "Podświetlenie"),
    ("Päällä", "On", "Encendido", "Ein", "Zapnuto", "Вкл", "Marche", "Ieslegts", "Ligado", "Włączone"),
    ("Pois", "Off", "Apagado", "Aus", "Vypnuto", "Выкл", "Arrêt", "Izslegts", "Desligado", "Wyłączone"),
    ("Lukumäärä", "Count", "Cantidad", "Anzahl", "Počet", "Количество", "Nombre", "Skaits", "Quantidade", "Liczba"),
    ("Yhteensä", "Total", "Total", "Summe", "Celkem", "Итого", "Total", "Kopa", "Total", "Razem"),
    ("Koepuu", "Sample tree", "Árbol muestra", "Probebaum", "Vzorník", "Модельное дерево", "Arbre témoin", "Parauga koks", "Árvore amostra", "Drzewo próbne"),
    ("Viimeinen puu", "Last tree", "Último árbol", "Letzter Baum", "Poslední strom", "Последнее дерево", "Dernier arbre", "Pedejais koks", "Última árvore", "Ostatnie drzewo"),
    ("Poistettu", "Deleted", "Borrado", "Gelöscht", "Smazáno", "Удалено", "Supprimé", "Dzests", "Apagado", "Usunięto"),
    ("Tallennettu", "Saved", "Guardado", "Gespeichert", "Uloženo", "Сохранено", "Enregistré", "Saglabats", "Gravado", "Zapisano"),
    ("Ei sallittu", "Not allowed", "No permitido", "Nicht erlaubt", "Nepovoleno", "Запрещено", "Interdit", "Nav atlauts", "Não permitido", "Niedozwolone"),
    ("Yli rajojen", "Out of range", "Fuera de rango", "Außer Bereich", "Mimo rozsah", "Вне диапазона", "Hors limites", "Arpus robezam", "Fora do limite", "Poza zakresem"),
    ("Valitse", "Select", "Elegir", "Auswählen", "Vybrat", "Выбрать", "Choisir", "Izveleties", "Escolher", "Wybierz"),
    ("Jatketaanko?", "Continue?", "¿Continuar?", "Weiter?", "Pokračovat?", "Продолжить?", "Continuer ?", "Turpinat?", "Continuar?", "Kontynuować?"),
    ("Sijainti", "Position", "Posición", "Position", "Poloha", "Координаты", "Position", "Vieta", "Posição", "Pozycja"),
    ("Ei signaalia", "No signal", "Sin señal", "Kein Signal", "Bez signálu", "Нет сигнала", "Pas de signal", "Nav signala", "Sem sinal", "Brak sygnału"),
    ("Satelliitit", "Satellites", "Satélites", "Satelliten", "Satelity", "Спутники", "Satellites", "Satelliti", "Satélites", "Satelity"),
    ("Versio", "Version", "Versión", "Version", "Verze", "Версия", "Version", "Versija", "Versão", "Wersja"),
]

# The default files hold columns 0 to 8; their title line names them.
DEFAULT_COLUMNS = ("fi", "en", "es", "de", "cs", "ru", "fr", "lv", "pt")
DEFAULT_TITLE = ("Finnish", "English", "Spanish", "German", "Czech", "Russian",
                 "French", "Latvian", "Portuguese")

# Per-language files: (suffix, language, code page).
LANGUAGE_FILES = (("CZ", "cs", "cp1250"), ("RU", "ru", "cp1251"), ("PO", "pl", "cp1250"))

# Bytes that the caliper reads as Ä Ö Å ä ö å. Apart from those letters
# themselves no character may encode to one of them, or the caliper would
# show the wrong letter.
CALIPER_CODES = {0x8E: "Ä", 0x99: "Ö", 0x8F: "Å", 0x84: "ä", 0x94: "ö", 0x86: "å"}

# Russian in Latin letters for the Windows-1252 column.
CYRILLIC_TO_LATIN = {
    "а": "a", "б": "b", "в": "v", "г": "g", "д": "d", "е": "e", "ё": "e",
    "ж": "zh", "з": "z", "и": "i", "й": "y", "к": "k", "л": "l", "м": "m",
    "н": "n", "о": "o", "п": "p", "р": "r", "с": "s", "т": "t", "у": "u",
    "ф": "f", "х": "kh", "ц": "ts", "ч": "ch", "ш": "sh", "щ": "shch",
    "ъ": "", "ы": "y", "ь": "", "э": "e", "ю": "yu", "я": "ya",
}


def transliterate_russian(word):
    out = []
    for ch in word:
        latin = CYRILLIC_TO_LATIN.get(ch.lower())
        if latin is None:
            out.append(ch)
        elif ch.isupper():
            out.append(latin.capitalize())
        else:
            out.append(latin)
    return "".join(out)


def strip_accents(word):
    """Czech in Latin letters without diacritics (č -> c, ů -> u ...)."""
    decomposed = unicodedata.normalize("NFD", word)
    return "".join(ch for ch in decomposed if not unicodedata.combining(ch))


def default_column_text(row, language):
    word = row[LANGUAGES.index(language)]
    if language == "cs":
        return strip_accents(word)
    if language == "ru":
        return transliterate_russian(word)
    return word


def check_word(word, codec, mapped, where):
    """Returns a list of problems with one word as it will be written;
    `mapped` tells whether the caliper letter mapping applies to it."""
    problems = []
    if not word.strip():
        problems.append(f"{where}: empty word")
    if len(word) > MAX_WORD_LENGTH:
        problems.append(f"{where}: '{word}' is longer than {MAX_WORD_LENGTH} characters")
    if any(ch in word for ch in ",\t\r\n\""):
        problems.append(f"{where}: '{word}' holds a comma, quote, tab or line break")
    try:
        word.encode(codec)
    except UnicodeEncodeError:
        problems.append(f"{where}: '{word}' cannot be written in {codec}")
        return problems
    if mapped:
        for ch in word:
            code = ch.encode(codec)[0]
            if code in CALIPER_CODES and ch != CALIPER_CODES[code]:
                problems.append(f"{where}: '{ch}' in '{word}' would reach the caliper as "
                                f"'{CALIPER_CODES[code]}'")
    return problems


def check_table():
    problems = []
    for name, table in (("interpreter", INTERPRETER_WORDS), ("extra", EXTRA_WORDS)):
        for n, row in enumerate(table, start=1):
            if len(row) != len(LANGUAGES):
                problems.append(f"{name} word {n}: {len(row)} columns, expected {len(LANGUAGES)}")
                continue
            for language in DEFAULT_COLUMNS:
                problems += check_word(default_column_text(row, language), "cp1252", True,
                                       f"{language} {name} word {n} (default file)")
            for _, language, codec in LANGUAGE_FILES:
                # Czech and Russian go to the caliper without the letter mapping.
                problems += check_word(row[LANGUAGES.index(language)], codec,
                                       language not in ("cs", "ru"),
                                       f"{language} {name} word {n}")
    return problems


def crlf_lines(lines):
    return "".join(line + "\r\n" for line in lines)


def build_files():
    """File name -> bytes of every word file."""
    files = {}
    for prefix, table in (("InterpreterWords", INTERPRETER_WORDS), ("ExtraWords", EXTRA_WORDS)):
        lines = ["".join(title + "\t" for title in DEFAULT_TITLE)]
        for row in table:
            lines.append("".join(default_column_text(row, language) + "\t"
                                 for language in DEFAULT_COLUMNS))
        files[prefix + ".txt"] = crlf_lines(lines).encode("cp1252")
        for suffix, language, codec in LANGUAGE_FILES:
            words = [row[LANGUAGES.index(language)] for row in table]
            files[f"{prefix}{suffix}.txt"] = crlf_lines(words).encode(codec)
    return files


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "data", "files"))
    parser = argparse.ArgumentParser(description="Write the caliper's word files.")
    parser.add_argument("--out", default=default_out, help="target folder (default: %(default)s)")
    parser.add_argument("--check", action="store_true",
                        help="compare the files in the target folder with the table, write nothing")
    args = parser.parse_args()

    problems = check_table()
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        return 2

    files = build_files()
    if args.check:
        stale = []
        for name, content in files.items():
            path = os.path.join(args.out, name)
            try:
                with open(path, "rb") as f:
                    if f.read() != content:
                        stale.append(name)
            except OSError:
                stale.append(name)
        for name in stale:
            print(f"{name} differs from the word table", file=sys.stderr)
        return 1 if stale else 0

    os.makedirs(args.out, exist_ok=True)
    for name, content in files.items():
        tmp = os.path.join(args.out, name + ".tmp")
        with open(tmp, "wb") as f:
            f.write(content)
        os.replace(tmp, os.path.join(args.out, name))
        print(os.path.join(args.out, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
