// Every text the page shows, one table per language. Values are plain text (never markup);
// {name} stands for a value filled in, and a function makes a text from numbers.
'use strict';

// How many: "1 line", "2 lines".
function englishCount(n, one, many) {
  return `${n.toLocaleString('en')} ${n === 1 ? one : many}`;
}

// Russian has three forms: 1 строка, 2 строки, 5 строк (and 21 строка, 11 строк).
function russianCount(n, one, few, many) {
  const tens = n % 100;
  const units = n % 10;
  const form = tens >= 11 && tens <= 14 ? many : units === 1 ? one : units >= 2 && units <= 4 ? few : many;
  return `${n.toLocaleString('ru')} ${form}`;
}

const TEXTS = {
  en: {
    'page-title': 'Tarvimek: Cabrillo logs to ADIF',
    'heading': 'Tarvimek',
    'tagline': 'Contest logs in Cabrillo, read the contest’s way and written as ADIF. ' +
               'Everything happens in this page: it works offline, and your logs never leave this computer.',
    'language': 'Language',
    'open-logs': 'Open logs…',
    'drop-hint': 'or drop log files anywhere on this page.',
    'options': 'How to read the logs',
    'contest': 'Contest',
    'contest-auto': 'From the log (its CONTEST: line)',
    'digital-mode': 'DG contact lines are',
    'digital-mode-none': 'Not said (DG lines are bad lines)',
    'skip-bad-lines': 'Skip bad lines: write the document without them',
    'starting': 'Starting…',
    'ready': 'Ready. Open a log or drop one here.',
    'reading': 'Reading…',
    'reading-pass': pass => `Reading, pass ${pass}…`,
    'read-logs': (done, all) => `${done} of ${all} logs read.`,
    'state-done': 'Read',
    'state-failed': 'Not converted',
    'failed': 'This log could not be read: {message}',
    'bad-lines-no-document': n =>
      `${englishCount(n, 'contact line', 'contact lines')} could not be read, so no document ` +
      'was written. Tick “Skip bad lines” to write the others.',
    'no-contact-no-document': (n, why) =>
      (n === 1 ? `Its one contact line could not be read: ${why}`
               : `None of its ${n.toLocaleString('en')} contact lines could be read, most for this: ${why}`) +
      '; no document was written.',
    'exchange': 'Exchange items (SENT / RECEIVED)',
    'exchange-hint': 'for a contest no table knows, e.g. RST SERIAL / RST DISTRICT; empty: the contest’s',
    'station-call': 'Station',
    'contest-read': 'Contest',
    'contest-unknown': 'not named',
    'contact-lines': 'Contact lines',
    'records': 'Records',
    'bad-lines': 'Bad lines',
    'download': 'Download {name}',
    'download-columns': 'Fixed-column reading: U.adi',
    'download-columns-hint': 'what the window and tarvimek-convert write, for loggers that write the classic columns',
    'preparing': 'Preparing {name}…',
    'document-failed': '{name} could not be made: {message}',
    'close': 'Close',
    'close-log': 'Close {name}',
    'notice-empty-file': 'The file is empty.',
    'notice-not-text': 'This is not a text file (it holds a zero byte, as images and other binary files do); only the text ahead of that byte was read.',
    'notice-no-contact-lines': 'No contact line (QSO:) was found: this does not look like a Cabrillo log.',
    'notice-utf16': 'The log is UTF-16 text; it was read as such.',
    'bad-lines-heading': 'Lines that could not be read',
    'bad-line-number': 'Line',
    'bad-line-problem': 'What is wrong',
    'bad-line-text': 'The line',
    'more-bad-lines': n => `…and ${englishCount(n, 'more line', 'more lines')} not shown here.`,
    'records-heading': 'Records',
    'records-hint': 'Choose a column’s heading to sort by it.',
    'no-records': 'No record.',
    'chart-band-mode': 'Contacts by band and mode',
    'chart-hours': 'Contacts per hour (UTC)',
    'chart-days': 'Contacts per day (UTC)',
    'chart-too-long': 'The contacts span too long a time to draw.',
    'chart-bar': '{label}: {count}',
    'column-call': 'Call',
    'column-date': 'Date',
    'column-time': 'UTC',
    'column-band': 'Band',
    'column-frequency': 'MHz',
    'column-mode': 'Mode',
    'column-report-sent': 'RST sent',
    'column-report-received': 'RST rcvd',
    'column-exchange-sent': 'Sent',
    'column-exchange-received': 'Received',
    'column-district': 'District',
    'column-state': 'Region',
    'column-grid': 'Grid',
    'footer': 'Tarvimek reads each contact line by its fields, in any logger’s layout. ' +
              'The documents are byte for byte those of tarvimek-convert --cabrillo.',
  },
  ru: {
    'page-title': 'Tarvimek: логи Cabrillo в ADIF',
    'heading': 'Tarvimek',
    'tagline': 'Контест-логи Cabrillo, прочитанные по правилам контеста и записанные в ADIF. ' +
               'Всё происходит в этой странице: она работает без сети, и ваши логи не покидают этот компьютер.',
    'language': 'Язык',
    'open-logs': 'Открыть логи…',
    'drop-hint': 'или перетащите файлы логов в любое место страницы.',
    'options': 'Как читать логи',
    'contest': 'Контест',
    'contest-auto': 'Из лога (строка CONTEST:)',
    'digital-mode': 'Строки QSO с видом DG — это',
    'digital-mode-none': 'Не указано (строки DG ошибочны)',
    'skip-bad-lines': 'Пропускать ошибочные строки: записать документ без них',
    'starting': 'Запуск…',
    'ready': 'Готово. Откройте лог или перетащите его сюда.',
    'reading': 'Чтение…',
    'reading-pass': pass => `Чтение, проход ${pass}…`,
    'read-logs': (done, all) => `Прочитано логов: ${done} из ${all}.`,
    'state-done': 'Прочитан',
    'state-failed': 'Не преобразован',
    'failed': 'Этот лог не удалось прочитать: {message}',
    'bad-lines-no-document': n =>
      `${russianCount(n, 'строку QSO', 'строки QSO', 'строк QSO')} не удалось прочитать, поэтому ` +
      'документ не записан. Отметьте «Пропускать ошибочные строки», чтобы записать остальные.',
    'no-contact-no-document': (n, why) =>
      (n === 1 ? `Единственную строку QSO не удалось прочитать: ${why}`
               : `Ни одну из ${n.toLocaleString('ru')} строк QSO не удалось прочитать, чаще всего из-за этого: ${why}`) +
      '; документ не записан.',
    'exchange': 'Состав обмена (ПЕРЕДАНО / ПРИНЯТО)',
    'exchange-hint': 'для контеста, которого нет в таблице, например RST SERIAL / RST DISTRICT; пусто — как в контесте',
    'station-call': 'Позывной',
    'contest-read': 'Контест',
    'contest-unknown': 'не назван',
    'contact-lines': 'Строк QSO',
    'records': 'Записей',
    'bad-lines': 'Ошибочных строк',
    'download': 'Скачать {name}',
    'download-columns': 'Чтение по фиксированным колонкам: U.adi',
    'download-columns-hint': 'то, что пишут окно и tarvimek-convert, для логгеров с классическими колонками',
    'preparing': 'Готовится {name}…',
    'document-failed': 'Не удалось сделать {name}: {message}',
    'close': 'Закрыть',
    'close-log': 'Закрыть {name}',
    'notice-empty-file': 'Файл пуст.',
    'notice-not-text': 'Это не текстовый файл (в нём есть нулевой байт, как в картинках и других двоичных файлах); прочитан только текст до этого байта.',
    'notice-no-contact-lines': 'Не найдено ни одной строки QSO: — это не похоже на лог Cabrillo.',
    'notice-utf16': 'Лог записан в UTF-16 и прочитан как таковой.',
    'bad-lines-heading': 'Строки, которые не удалось прочитать',
    'bad-line-number': 'Строка',
    'bad-line-problem': 'Что не так',
    'bad-line-text': 'Сама строка',
    'more-bad-lines': n => `…и ещё ${russianCount(n, 'строка', 'строки', 'строк')}, здесь не показанных.`,
    'records-heading': 'Записи',
    'records-hint': 'Выберите заголовок столбца, чтобы упорядочить по нему.',
    'no-records': 'Записей нет.',
    'chart-band-mode': 'Связи по диапазонам и видам',
    'chart-hours': 'Связи по часам (UTC)',
    'chart-days': 'Связи по дням (UTC)',
    'chart-too-long': 'Связи охватывают слишком долгое время, чтобы их нарисовать.',
    'chart-bar': '{label}: {count}',
    'column-call': 'Позывной',
    'column-date': 'Дата',
    'column-time': 'UTC',
    'column-band': 'Диапазон',
    'column-frequency': 'МГц',
    'column-mode': 'Вид',
    'column-report-sent': 'RST отпр.',
    'column-report-received': 'RST прин.',
    'column-exchange-sent': 'Передано',
    'column-exchange-received': 'Принято',
    'column-district': 'Район',
    'column-state': 'Область',
    'column-grid': 'Локатор',
    'footer': 'Tarvimek читает каждую строку QSO по её полям, в раскладке любого логгера. ' +
              'Документы байт в байт совпадают с tarvimek-convert --cabrillo.',
  },
};
