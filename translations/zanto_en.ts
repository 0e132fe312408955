<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>AppInfo</name>
    <message>
        <source>プログラマーボードを通してシリアルＥＥＰＲＯＭ（24Cxx / 93Cxx）を読み書きするソフトウェアです。</source>
        <translation>Reads and writes serial EEPROMs (24Cxx / 93Cxx) through a programmer board.</translation>
    </message>
</context>
<context>
    <name>CoreText</name>
    <message>
        <source>読み出し中.....</source>
        <translation>Reading.....</translation>
    </message>
    <message>
        <source>書き込み中.....</source>
        <translation>Writing.....</translation>
    </message>
    <message>
        <source>読み出し終了。 (%1sec)</source>
        <translation>Read finished. (%1sec)</translation>
    </message>
    <message>
        <source>書き込み終了。 (%1sec)</source>
        <translation>Write finished. (%1sec)</translation>
    </message>
    <message>
        <source>選択したセルのアドレスがバッファの範囲外です。</source>
        <translation>The address of the selected cell is outside the buffer.</translation>
    </message>
    <message>
        <source>デバイス定義のページサイズが不正です。</source>
        <translation>The page size of the device definition is invalid.</translation>
    </message>
    <message>
        <source>転送中にバッファが変更されました。</source>
        <translation>The buffer was changed during the transfer.</translation>
    </message>
    <message>
        <source>デバイス定義のメモリサイズが不正です。</source>
        <translation>The memory size of the device definition is invalid.</translation>
    </message>
    <message>
        <source>アドレス:%1</source>
        <translation>Address:%1</translation>
    </message>
    <message>
        <source>しばらくお待ちください。</source>
        <translation>Please wait.</translation>
    </message>
    <message>
        <source>ＰＣのバッファをクリアしました。</source>
        <translation>The PC buffer was cleared.</translation>
    </message>
    <message>
        <source>COM%1 : ライター未接続</source>
        <translation>COM%1 : programmer not connected</translation>
    </message>
    <message>
        <source>プログラマ接続確認エラー。</source>
        <translation>Programmer connection check error.</translation>
    </message>
    <message>
        <source>プログラマ接続確認エラー。【%1】</source>
        <translation>Programmer connection check error. [%1]</translation>
    </message>
    <message>
        <source>指定した通信ポートは使用できませんでした。</source>
        <translation>The selected serial port could not be used.</translation>
    </message>
    <message>
        <source>%1 を開く権限がありません（Linux では通常 %2 グループへの所属が必要です）。</source>
        <translation>No permission to open %1 (on Linux this usually needs membership of the %2 group).</translation>
    </message>
    <message>
        <source>パフォーマンスの関係で、アクセスサイズを[AllRead]=４０９６バイト,[AllWrite]=４０９６バイトに制限しています。</source>
        <translation>For performance, the access size is limited to [AllRead]=4096 bytes, [AllWrite]=4096 bytes.</translation>
    </message>
    <message>
        <source>パフォーマンスの関係で、アクセスサイズを[AllRead]=２５６バイト,[AllWrite]=２５６バイトに制限しています。</source>
        <translation>For performance, the access size is limited to [AllRead]=256 bytes, [AllWrite]=256 bytes.</translation>
    </message>
    <message>
        <source>[ByteRead],[ByteWrite]は制限がありません。</source>
        <translation>[ByteRead] and [ByteWrite] have no limit.</translation>
    </message>
    <message>
        <source>デバイス番号 %1 はデバイス定義ファイルにありません。</source>
        <translation>Device number %1 is not in the device definition file.</translation>
    </message>
    <message>
        <source>%1: デバイス定義の %2 (項目 %3) が数値ではありません: %4</source>
        <translation>%1: %2 (field %3) of the device definition is not a number: %4</translation>
    </message>
    <message>
        <source>%1: デバイス定義の MemSize が範囲外です (4～17): %2</source>
        <translation>%1: MemSize of the device definition is out of range (4 to 17): %2</translation>
    </message>
    <message>
        <source>%1: デバイス定義の PageSize が不正です: %2</source>
        <translation>%1: PageSize of the device definition is invalid: %2</translation>
    </message>
    <message>
        <source>%1: デバイス定義の AddrBits93 が不正です: %2</source>
        <translation>%1: AddrBits93 of the device definition is invalid: %2</translation>
    </message>
    <message>
        <source>ファイルをオープンできませんでした。</source>
        <translation>The file could not be opened.</translation>
    </message>
    <message>
        <source>ファイルをロードしています..........</source>
        <translation>Loading the file..........</translation>
    </message>
    <message>
        <source>ファイルオープン完了</source>
        <translation>File opened</translation>
    </message>
    <message>
        <source>デバイスの容量 (%1 バイト) を超えるデータ %2 バイトを無視しました。</source>
        <translation>%2 bytes of data beyond the device&apos;s capacity (%1 bytes) were ignored.</translation>
    </message>
    <message>
        <source>チェックサムまたは書式に誤りのある行が %1 行あります (最初は %2 行目)。</source>
        <translation>%1 lines have a checksum or format error (the first is line %2).</translation>
    </message>
    <message>
        <source>ファイルを保存できませんでした: %1 (%2)</source>
        <translation>The file could not be saved: %1 (%2)</translation>
    </message>
    <message>
        <source>ファイルを読み込めませんでした: %1 (%2)</source>
        <translation>The file could not be read: %1 (%2)</translation>
    </message>
    <message>
        <source>ファイル保存をキャンセルしました。</source>
        <translation>Saving the file was cancelled.</translation>
    </message>
    <message>
        <source>ファイルが存在します。上書きしますか？</source>
        <translation>The file exists. Overwrite it?</translation>
    </message>
    <message>
        <source>上書き保存</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>ファイルに保存中..... </source>
        <translation>Saving to the file..... </translation>
    </message>
    <message>
        <source>ファイルに保存終了。 </source>
        <translation>Saved to the file. </translation>
    </message>
    <message>
        <source>Hexファイル</source>
        <translation>HEX files</translation>
    </message>
    <message>
        <source>全てのファイル</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>ベリファイできません。読み出しに失敗しました。</source>
        <translation>Cannot verify. The read failed.</translation>
    </message>
    <message>
        <source>ベリファイ完了。一致しました。</source>
        <translation>Verify finished. The chip matches the buffer.</translation>
    </message>
    <message>
        <source>ベリファイエラー。%1 バイトが一致しません (最初は %2)。</source>
        <translation>Verify error. %1 bytes do not match (the first at %2).</translation>
    </message>
    <message>
        <source>ブランクチェック完了。すべて 0xFF です。</source>
        <translation>Blank check finished. Every byte is 0xFF.</translation>
    </message>
    <message>
        <source>ブランクではありません。%1 バイトが 0xFF ではありません (最初は %2)。</source>
        <translation>Not blank. %1 bytes are not 0xFF (the first at %2).</translation>
    </message>
    <message>
        <source>ブランクチェックできません。読み出しに失敗しました。</source>
        <translation>Cannot blank check. The read failed.</translation>
    </message>
    <message>
        <source>消去中.....</source>
        <translation>Erasing.....</translation>
    </message>
    <message>
        <source>消去終了。 (%1sec)</source>
        <translation>Erase finished. (%1sec)</translation>
    </message>
    <message>
        <source>ブランクチェック中.....</source>
        <translation>Blank checking.....</translation>
    </message>
    <message>
        <source>ベリファイ中.....</source>
        <translation>Verifying.....</translation>
    </message>
    <message>
        <source> (再書き込み %1 ページ)</source>
        <translation> (%1 pages written again)</translation>
    </message>
    <message>
        <source> (再書き込み %1 バイト)</source>
        <translation> (%1 bytes written again)</translation>
    </message>
    <message>
        <source>中止しました。</source>
        <translation>Stopped.</translation>
    </message>
    <message>
        <source>中止しました。最後に書き込んだアドレス: %1</source>
        <translation>Stopped. Last address written: %1</translation>
    </message>
    <message>
        <source>中止しました。最後に読み出したアドレス: %1</source>
        <translation>Stopped. Last address read: %1</translation>
    </message>
    <message>
        <source>読み出したデータは %1 バイトごとに繰り返しています。</source>
        <translation>The data read repeats every %1 bytes.</translation>
    </message>
    <message>
        <source>ソケットのチップは %1 かもしれません。</source>
        <translation>The chip in the socket may be %1.</translation>
    </message>
    <message>
        <source>%1 バイトの品種</source>
        <translation>a %1-byte type</translation>
    </message>
    <message>
        <source>93Cxx ready error: 書き込みが完了しません</source>
        <translation>93Cxx ready error: the write does not complete</translation>
    </message>
    <message>
        <source>デバイス定義ファイルの %1 件を超える %2 行を無視しました。</source>
        <translation>%2 lines beyond the %1 entries of the device definition file were ignored.</translation>
    </message>
    <message>
        <source>デバイス定義ファイルの %1 バイトを超える %2 バイトを無視しました。</source>
        <translation>%2 bytes beyond the first %1 bytes of the device definition file were ignored.</translation>
    </message>
    <message>
        <source>デバイス定義ファイルを読み込めません: %1 (%2)</source>
        <translation>Cannot read the device definition file: %1 (%2)</translation>
    </message>
    <message>
        <source>%1 バイトを読み込みました (残りの %2 バイトは 0xFF)。</source>
        <translation>%1 bytes were read (the remaining %2 bytes are 0xFF).</translation>
    </message>
    <message>
        <source>ファイルが空です: %1</source>
        <translation>The file is empty: %1</translation>
    </message>
    <message>
        <source>ファイルに有効な Intel HEX のデータレコードがありません: %1</source>
        <translation>The file has no valid Intel HEX data record: %1</translation>
    </message>
    <message>
        <source>ファイルをオープンできませんでした: %1 (%2)</source>
        <translation>The file could not be opened: %1 (%2)</translation>
    </message>
    <message>
        <source>通常のファイルではありません (%1)</source>
        <translation>not a regular file (%1)</translation>
    </message>
    <message>
        <source>フォルダ</source>
        <translation>folder</translation>
    </message>
    <message>
        <source>名前付きパイプ</source>
        <translation>named pipe</translation>
    </message>
    <message>
        <source>キャラクタデバイス</source>
        <translation>character device</translation>
    </message>
    <message>
        <source>ブロックデバイス</source>
        <translation>block device</translation>
    </message>
    <message>
        <source>ソケット</source>
        <translation>socket</translation>
    </message>
    <message>
        <source>特殊ファイル</source>
        <translation>special file</translation>
    </message>
    <message>
        <source>書き込み終了。 (%1sec) </source>
        <translation>Write finished. (%1sec) </translation>
    </message>
    <message>
        <source>I2C・128バイト・8バイトページ</source>
        <translation>I2C, 128 bytes, 8-byte pages</translation>
    </message>
    <message>
        <source>I2C・256バイト・8バイトページ</source>
        <translation>I2C, 256 bytes, 8-byte pages</translation>
    </message>
    <message>
        <source>I2C・512バイト・16バイトページ・A8は選択バイト</source>
        <translation>I2C, 512 bytes, 16-byte pages, A8 in the select byte</translation>
    </message>
    <message>
        <source>I2C・1Kバイト・16バイトページ・A9/A8は選択バイト</source>
        <translation>I2C, 1 KB, 16-byte pages, A9/A8 in the select byte</translation>
    </message>
    <message>
        <source>I2C・2Kバイト・16バイトページ・A10～A8は選択バイト</source>
        <translation>I2C, 2 KB, 16-byte pages, A10-A8 in the select byte</translation>
    </message>
    <message>
        <source>I2C・4Kバイト・32バイトページ・2バイトアドレス</source>
        <translation>I2C, 4 KB, 32-byte pages, 2-byte address</translation>
    </message>
    <message>
        <source>I2C・8Kバイト・32バイトページ・2バイトアドレス</source>
        <translation>I2C, 8 KB, 32-byte pages, 2-byte address</translation>
    </message>
    <message>
        <source>I2C・16Kバイト・64バイトページ・2バイトアドレス</source>
        <translation>I2C, 16 KB, 64-byte pages, 2-byte address</translation>
    </message>
    <message>
        <source>I2C・32Kバイト・64バイトページ・2バイトアドレス</source>
        <translation>I2C, 32 KB, 64-byte pages, 2-byte address</translation>
    </message>
    <message>
        <source>I2C・64Kバイト・128バイトページ・2バイトアドレス</source>
        <translation>I2C, 64 KB, 128-byte pages, 2-byte address</translation>
    </message>
    <message>
        <source>I2C・128Kバイト・256バイトページ・A16は選択バイト</source>
        <translation>I2C, 128 KB, 256-byte pages, A16 in the select byte</translation>
    </message>
    <message>
        <source>マイクロワイヤ・128バイト・x8構成・アドレス7ビット</source>
        <translation>Microwire, 128 bytes, x8 organization, 7 address bits</translation>
    </message>
    <message>
        <source>マイクロワイヤ・256バイト・x8構成・アドレス9ビット</source>
        <translation>Microwire, 256 bytes, x8 organization, 9 address bits</translation>
    </message>
    <message>
        <source>マイクロワイヤ・512バイト・x8構成・アドレス9ビット</source>
        <translation>Microwire, 512 bytes, x8 organization, 9 address bits</translation>
    </message>
    <message>
        <source>マイクロワイヤ・1Kバイト・x8構成・アドレス11ビット</source>
        <translation>Microwire, 1 KB, x8 organization, 11 address bits</translation>
    </message>
    <message>
        <source>マイクロワイヤ・2Kバイト・x8構成・アドレス11ビット</source>
        <translation>Microwire, 2 KB, x8 organization, 11 address bits</translation>
    </message>
    <message>
        <source>1.8～5.5V</source>
        <translation>1.8-5.5V</translation>
    </message>
    <message>
        <source>100万回</source>
        <translation>1,000,000 cycles</translation>
    </message>
    <message>
        <source>Finsh</source>
        <translation>Done.</translation>
    </message>
    <message>
        <source>ファイルに有効な S レコードのデータレコードがありません: %1</source>
        <translation>The file has no valid S-record data record: %1</translation>
    </message>
    <message>
        <source>93Cxx ready error: 書き込みが完了しません (%1)</source>
        <translation>93Cxx ready error: the write does not complete (%1)</translation>
    </message>
    <message>
        <source>中止中.....</source>
        <translation>Stopping.....</translation>
    </message>
    <message>
        <source>消去終了。 (%1sec) </source>
        <translation>Erase finished. (%1sec) </translation>
    </message>
    <message>
        <source>すべて 0xFF です。</source>
        <translation>Every byte is 0xFF.</translation>
    </message>
    <message>
        <source>グリッドはバッファを表示したままです。</source>
        <translation>The grid still shows the buffer.</translation>
    </message>
    <message>
        <source>チップが応答しません (%1)。</source>
        <translation>No chip answers (%1).</translation>
    </message>
    <message>
        <source>何も書き込んでいません。</source>
        <translation>Nothing was written.</translation>
    </message>
    <message>
        <source>ソケットのチップは選択したデバイスより小さい品種です。</source>
        <translation>The chip in the socket is a smaller part than the device chosen.</translation>
    </message>
    <message>
        <source>チップが書き込み禁止です (WP ピン、または保護された領域)。%1 から先は書き込んでいません。</source>
        <translation>The chip is write-protected (WP pin or a protected area). Nothing was written from %1 on.</translation>
    </message>
    <message>
        <source> (再書き込み %1 ページ、%2 で書き込み禁止のため中止)</source>
        <translation> (%1 pages written again, stopped at the write-protected %2)</translation>
    </message>
    <message>
        <source> (再書き込み %1 バイト、%2 で書き込み禁止のため中止)</source>
        <translation> (%1 bytes written again, stopped at the write-protected %2)</translation>
    </message>
    <message>
        <source>チップを調べています.....</source>
        <translation>Probing the chip.....</translation>
    </message>
    <message>
        <source>チップが見つかりません。</source>
        <translation>No chip found.</translation>
    </message>
    <message>
        <source>ソケットのチップは %1 です。</source>
        <translation>The chip in the socket is a %1.</translation>
    </message>
    <message>
        <source>ソケットのチップは %1 のどれかです。</source>
        <translation>The chip in the socket is one of %1.</translation>
    </message>
    <message>
        <source>読み出したデータがすべて %1 のため、容量とアドレス形式を区別できません。</source>
        <translation>Every bit read was the same (%1), so size and addressing cannot be told apart.</translation>
    </message>
    <message>
        <source>小さい品種と、その内容を繰り返して持つ大きい品種とは、書き込まずには区別できません。</source>
        <translation>Without writing, a smaller part cannot be told from a larger one holding its contents repeated.</translation>
    </message>
    <message>
        <source>チップが応答しましたが、デバイス定義のどの品種とも合いません (%1)。</source>
        <translation>A chip answered but fits no device of the device definition file (%1).</translation>
    </message>
    <message>
        <source>通信が乱れました: 余分な応答を受信しました</source>
        <translation>Communication disturbed: a byte came that answered no command</translation>
    </message>
    <message>
        <source>通信が乱れました: 高速通信の応答が合いません (オプション → 高速通信 を切ってください)</source>
        <translation>Communication disturbed: the fast link&apos;s replies do not fit (turn off Options → Fast link)</translation>
    </message>
    <message>
        <source>CH341A が見つかりません</source>
        <translation>No CH341A found</translation>
    </message>
    <message>
        <source>ジャンパーを I2C/SPI 側にしてください</source>
        <translation>Set the jumper to the I2C/SPI side</translation>
    </message>
    <message>
        <source>CH341A は他のプログラムが使用中です。</source>
        <translation>Another program is using the CH341A.</translation>
    </message>
    <message>
        <source>CH341A との通信が切れました。</source>
        <translation>The connection to the CH341A was lost.</translation>
    </message>
    <message>
        <source>CH341A が応答しません。</source>
        <translation>The CH341A does not answer.</translation>
    </message>
    <message>
        <source>CH341A の USB 通信でエラーが起きました。</source>
        <translation>USB error while talking to the CH341A.</translation>
    </message>
    <message>
        <source>CH341A の USB 通信でエラーが起きました。 (%1)</source>
        <translation>USB error while talking to the CH341A. (%1)</translation>
    </message>
    <message>
        <source>%1 : 未接続</source>
        <translation>%1 : not connected</translation>
    </message>
    <message>
        <source>CH341A (%1) を開く権限がありません。udev 規則 70-zanto-ch341a.rules を /etc/udev/rules.d に置き（パッケージでは /usr/lib/udev/rules.d に入ります）、sudo udevadm control --reload-rules の後でアダプターを差し直してください。</source>
        <translation>No permission to open the CH341A (%1). Put the udev rule 70-zanto-ch341a.rules in /etc/udev/rules.d (the package installs it in /usr/lib/udev/rules.d), run sudo udevadm control --reload-rules, then plug the adapter in again.</translation>
    </message>
</context>
<context>
    <name>HexDialogs</name>
    <message>
        <source>バイナリファイル</source>
        <translation>Binary files</translation>
    </message>
    <message>
        <source>Sレコードファイル</source>
        <translation>S-record files</translation>
    </message>
</context>
<context>
    <name>ProgramCommand</name>
    <message>
        <source>次のチップを入れて Enter</source>
        <translation>Insert the next chip and press Enter</translation>
    </message>
</context>
<context>
    <name>RecentFiles</name>
    <message>
        <source>(履歴はありません)</source>
        <translation>(no recent files)</translation>
    </message>
    <message>
        <source>  (見つかりません)</source>
        <translation>  (not found)</translation>
    </message>
</context>
<context>
    <name>StartUp</name>
    <message>
        <source>シリアルＥＥＰＲＯＭプログラマー メッセージ</source>
        <translation>Serial EEPROM Programmer message</translation>
    </message>
    <message>
        <source>%1内に zanto.iniファイルがありませんので         <byte value="xd"/>
シリアルＥＥＰＲＯＭプログラマーの起動を中止しました。</source>
        <translation>There is no zanto.ini file in %1,<byte value="xd"/>
so the Serial EEPROM Programmer was not started.</translation>
    </message>
    <message>
        <source>ｻﾎﾟｰﾄﾍﾟｰｼﾞ : %1</source>
        <translation>Support page : %1</translation>
    </message>
</context>
<context>
    <name>TransferEstimate</name>
    <message>
        <source>%1時間%2分</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1分%2秒</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>経過 %1</source>
        <translation>Elapsed %1</translation>
    </message>
    <message>
        <source>残り --</source>
        <translation>Left --</translation>
    </message>
    <message>
        <source>残り %1</source>
        <translation>Left %1</translation>
    </message>
</context>
<context>
    <name>UnsavedChanges</name>
    <message>
        <source>バッファの内容は保存されていません。</source>
        <translation>The buffer has changes that are not saved.</translation>
    </message>
</context>
<context>
    <name>zanto::CompareWindow</name>
    <message>
        <source>比較</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>比較する相手を選んでください。</source>
        <translation>Choose what to compare the buffer with.</translation>
    </message>
    <message>
        <source>先頭</source>
        <translation>First</translation>
    </message>
    <message>
        <source>末尾</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>バイト数</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)...</source>
        <translation>&amp;File...</translation>
    </message>
    <message>
        <source>チップ(&amp;C)</source>
        <translation>&amp;Chip</translation>
    </message>
    <message>
        <source>チップを読み出して比較します (ベリファイと同じアクセス範囲)</source>
        <translation>Reads the chip and compares (the access range of Verify)</translation>
    </message>
    <message>
        <source>前の相違(&amp;P)</source>
        <translation>&amp;Previous difference</translation>
    </message>
    <message>
        <source>次の相違(&amp;N)</source>
        <translation>&amp;Next difference</translation>
    </message>
    <message>
        <source>相手の値を取り込む(&amp;T)</source>
        <translation>&amp;Take the other&apos;s bytes</translation>
    </message>
    <message>
        <source>選んだ範囲 (選んでいなければ全部) を相手の値にします。元に戻せます。</source>
        <translation>Sets the selected ranges (all when none is selected) to the other image&apos;s bytes. Can be undone.</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>バッファと %1 を比較しています。</source>
        <translation>Comparing the buffer with %1.</translation>
    </message>
    <message>
        <source>バッファの大きさが変わりました。比較する相手を選び直してください。</source>
        <translation>The buffer&apos;s size changed. Choose what to compare it with again.</translation>
    </message>
    <message>
        <source>一致しました。</source>
        <translation>They are equal.</translation>
    </message>
    <message>
        <source>相違 %1 か所、%2 バイト</source>
        <translation>%1 differing range(s), %2 byte(s)</translation>
    </message>
    <message>
        <source>相違 %1 / %2: %3</source>
        <translation>Difference %1 of %2: %3</translation>
    </message>
    <message>
        <source>相違はありません。</source>
        <translation>There is no difference.</translation>
    </message>
    <message>
        <source>比較していません。</source>
        <translation>Nothing is being compared.</translation>
    </message>
    <message>
        <source>相手の値の取り込み</source>
        <translation>Take the other&apos;s bytes</translation>
    </message>
    <message>
        <source>%1 の %2 バイトをバッファに取り込みました。</source>
        <translation>Took %2 byte(s) of %1 into the buffer.</translation>
    </message>
    <message>
        <source>チップ (%1 〜 %2)</source>
        <translation>the chip (%1 to %2)</translation>
    </message>
</context>
<context>
    <name>zanto::FillDialog</name>
    <message>
        <source>範囲を埋める</source>
        <translation>Fill range</translation>
    </message>
    <message>
        <source>開始アドレス (16進数):</source>
        <translation>First address (hex):</translation>
    </message>
    <message>
        <source>終了アドレス (16進数):</source>
        <translation>Last address (hex):</translation>
    </message>
    <message>
        <source>値 (16進数、繰り返し):</source>
        <translation>Value (hex, repeated):</translation>
    </message>
    <message>
        <source>範囲は 0x000000 〜 %1 の中で、開始 ≦ 終了 にしてください。</source>
        <translation>The range must lie within 0x000000 to %1, first not above last.</translation>
    </message>
    <message>
        <source>値は16進数のバイト列で入力してください (例: FF または DE AD BE EF)。</source>
        <translation>Enter the value as hex bytes (for example FF or DE AD BE EF).</translation>
    </message>
</context>
<context>
    <name>zanto::FindWindow</name>
    <message>
        <source>検索</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>16進数 (?? は任意のバイト)</source>
        <translation>Hex (?? is any byte)</translation>
    </message>
    <message>
        <source>テキスト (CP932)</source>
        <translation>Text (CP932)</translation>
    </message>
    <message>
        <source>前を検索(&amp;P)</source>
        <translation>Find &amp;previous</translation>
    </message>
    <message>
        <source>前を検索 (Shift+F3)</source>
        <translation>Find previous (Shift+F3)</translation>
    </message>
    <message>
        <source>次を検索(&amp;N)</source>
        <translation>Find &amp;next</translation>
    </message>
    <message>
        <source>次を検索 (F3)</source>
        <translation>Find next (F3)</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>種類:</source>
        <translation>Kind:</translation>
    </message>
    <message>
        <source>検索する値:</source>
        <translation>Find what:</translation>
    </message>
    <message>
        <source>16進数のバイト列を入力してください (例: 5A 00 FF、?? は任意のバイト)。</source>
        <translation>Enter hex bytes (for example 5A 00 FF; ?? is any byte).</translation>
    </message>
    <message>
        <source>グリッドのテキスト列に表示される半角文字で入力してください。</source>
        <translation>Enter single-byte characters as the grid&apos;s text column shows them.</translation>
    </message>
</context>
<context>
    <name>zanto::GridEditor</name>
    <message>
        <source>アドレス %1 はバッファの範囲外です (0x000000 〜 %2)。</source>
        <translation>Address %1 is outside the buffer (0x000000 to %2).</translation>
    </message>
    <message>
        <source>アドレスへ移動</source>
        <translation>Go to Address</translation>
    </message>
    <message>
        <source>アドレス (16進数):</source>
        <translation>Address (hexadecimal):</translation>
    </message>
    <message>
        <source>アドレスは16進数で入力してください。</source>
        <translation>Enter the address in hexadecimal.</translation>
    </message>
    <message>
        <source>%1 バイトをコピーしました。</source>
        <translation>%1 bytes copied.</translation>
    </message>
    <message>
        <source>貼り付けできません: 16進数のバイト列ではありません。</source>
        <translation>Cannot paste: the text is not hexadecimal bytes.</translation>
    </message>
    <message>
        <source>貼り付けできません: %1 バイトはバッファの終わりを越えます (%2 から残り %3 バイト)。</source>
        <translation>Cannot paste: %1 bytes go past the end of the buffer (%3 bytes left from %2).</translation>
    </message>
    <message>
        <source>%1 バイトを貼り付けました。</source>
        <translation>%1 bytes pasted.</translation>
    </message>
    <message>
        <source>貼り付け</source>
        <translation>Paste</translation>
    </message>
</context>
<context>
    <name>zanto::HelpWindow</name>
    <message>
        <source>zanto ヘルプ</source>
        <translation>zanto Help</translation>
    </message>
    <message>
        <source>ヘルプファイル %1 を開けません。(%2)</source>
        <translation>Cannot open the help file %1. (%2)</translation>
    </message>
    <message>
        <source>ヘルプファイル %1 はファイルではありません。</source>
        <translation>The help file %1 is not a file.</translation>
    </message>
</context>
<context>
    <name>zanto::VerifyListWindow</name>
    <message>
        <source>アドレス</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>バッファ</source>
        <translation>Buffer</translation>
    </message>
    <message>
        <source>チップ</source>
        <translation>Chip</translation>
    </message>
    <message>
        <source>ベリファイ結果</source>
        <translation>Verify Result</translation>
    </message>
    <message>
        <source>テキストで保存(&amp;S)...</source>
        <translation>&amp;Save as Text...</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>一致しないバイトはありません。</source>
        <translation>No bytes differ.</translation>
    </message>
    <message>
        <source>ベリファイの結果はありません。</source>
        <translation>There is no verify result.</translation>
    </message>
    <message>
        <source>ベリファイ結果の保存</source>
        <translation>Save the Verify Result</translation>
    </message>
    <message>
        <source>テキスト ファイル (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>%1 に保存しました。</source>
        <translation>Saved to %1.</translation>
    </message>
    <message>
        <source>%1 に保存できません (%2)。</source>
        <translation>Cannot save to %1 (%2).</translation>
    </message>
    <message numerus="yes">
        <source>%n バイトが一致しません。</source>
        <translation>
            <numerusform>%n byte does not match.</numerusform>
            <numerusform>%n bytes do not match.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zanto::frmAbout</name>
    <message>
        <source>サポートホームページへジャンプ</source>
        <translation>Go to the support home page</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>%1のﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About %1</translation>
    </message>
</context>
<context>
    <name>zanto::frmCom</name>
    <message>
        <source>通信設定</source>
        <translation>Serial Port Settings</translation>
    </message>
    <message>
        <source>通信ポート番号</source>
        <translation>COM port number</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>通信ができないとき変更してみてください。</source>
        <translation>Try changing these when the board does not answer.</translation>
    </message>
    <message>
        <source>RTS (通常チェック有り)</source>
        <translation>RTS (normally checked)</translation>
    </message>
    <message>
        <source>DTR (通常チェック無し)</source>
        <translation>DTR (normally unchecked)</translation>
    </message>
    <message>
        <source>このデバイスを開く権限がないか、他のプログラムが使用中です。Linux では通常 %1 グループへの所属が必要です。</source>
        <translation>You have no permission to open this device, or another program is using it. On Linux this usually needs membership of the %1 group.</translation>
    </message>
</context>
<context>
    <name>zanto::frmMain</name>
    <message>
        <source>ﾍﾙﾌﾟの目次を表示できません。 このﾌﾟﾛｼﾞｪｸﾄに関連付けられたﾍﾙﾌﾟが存在しません。</source>
        <translation>Cannot show the help contents. There is no help associated with this project.</translation>
    </message>
    <message>
        <source>バイト アクセス</source>
        <translation>Byte Access</translation>
    </message>
    <message>
        <source>１Byteのリードとライト</source>
        <translation>Read and write 1 byte</translation>
    </message>
    <message>
        <source>ブロック アクセス</source>
        <translation>Block Access</translation>
    </message>
    <message>
        <source>サイズ(Byte)</source>
        <translation>Size (bytes)</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>通信ポート</source>
        <translation>COM Port</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>ファイルをロード(&amp;O)...</source>
        <translation>&amp;Open File...</translation>
    </message>
    <message>
        <source>名前を付けて保存(&amp;A)...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>オプション(&amp;T)</source>
        <translation>Op&amp;tions</translation>
    </message>
    <message>
        <source>バッファをクリア(&amp;B)</source>
        <translation>Clear &amp;Buffer</translation>
    </message>
    <message>
        <source>COMポート設定(&amp;O)...</source>
        <translation>COM P&amp;ort Settings...</translation>
    </message>
    <message>
        <source>ヘルプﾟ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>目次(&amp;C)</source>
        <translation>&amp;Contents</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>データ変更</source>
        <translation>Modify Data</translation>
    </message>
    <message>
        <source>ベリファイ</source>
        <translation>Verify</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>実行中の転送を中止します (Esc)</source>
        <translation>Stops the running transfer (Esc)</translation>
    </message>
    <message>
        <source>書き込み後にベリファイ</source>
        <translation>Verify after writing</translation>
    </message>
    <message>
        <source>チップ(&amp;C)</source>
        <translation>&amp;Chip</translation>
    </message>
    <message>
        <source>ベリファイ(&amp;V)</source>
        <translation>&amp;Verify</translation>
    </message>
    <message>
        <source>消去(&amp;E)</source>
        <translation>&amp;Erase</translation>
    </message>
    <message>
        <source>ブランクチェック(&amp;K)</source>
        <translation>Blan&amp;k Check</translation>
    </message>
    <message>
        <source>ベリファイ結果(&amp;L)...</source>
        <translation>Verify Resu&amp;lt...</translation>
    </message>
    <message>
        <source>中止(&amp;S)</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>転送中です。中止して終了しますか？</source>
        <translation>A transfer is running. Stop it and quit?</translation>
    </message>
    <message>
        <source>最近使ったファイル(&amp;R)</source>
        <translation>&amp;Recent Files</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>コピー(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>アドレスへ移動(&amp;G)...</source>
        <translation>&amp;Go to Address...</translation>
    </message>
    <message>
        <source>Block Read(&amp;R)</source>
        <translation>Block &amp;Read</translation>
    </message>
    <message>
        <source>Block Write(&amp;W)</source>
        <translation>Block &amp;Write</translation>
    </message>
    <message>
        <source>Block Read (F5)</source>
        <translation>Block Read (F5)</translation>
    </message>
    <message>
        <source>Block Write (F6)</source>
        <translation>Block Write (F6)</translation>
    </message>
    <message>
        <source>ファイルが見つからないため、履歴から外しました: %1</source>
        <translation>The file is gone and was taken off the list: %1</translation>
    </message>
    <message>
        <source>終了する前に、変更を保存しますか？</source>
        <translation>Save the changes before exiting?</translation>
    </message>
    <message>
        <source>ファイルを開く前に、変更を保存しますか？</source>
        <translation>Save the changes before opening a file?</translation>
    </message>
    <message>
        <source>ファイルのロードを中止しました。</source>
        <translation>Loading the file was cancelled.</translation>
    </message>
    <message>
        <source>読み出す前に、変更を保存しますか？</source>
        <translation>Save the changes before reading the chip?</translation>
    </message>
    <message>
        <source>バッファをクリアする前に、変更を保存しますか？</source>
        <translation>Save the changes before clearing the buffer?</translation>
    </message>
    <message>
        <source>デバイスを変更する前に、変更を保存しますか？</source>
        <translation>Save the changes before changing the device?</translation>
    </message>
    <message>
        <source>高速通信(&amp;F)</source>
        <translation>&amp;Fast link</translation>
    </message>
    <message>
        <source>チップを調べる(&amp;P)</source>
        <translation>&amp;Probe the Chip</translation>
    </message>
    <message>
        <source>デバイス: %1</source>
        <translation>Device: %1</translation>
    </message>
    <message>
        <source>範囲: %1 - %2 (%3 バイト)</source>
        <translation>Range: %1 - %2 (%3 bytes)</translation>
    </message>
    <message>
        <source>チップの内容を消去します。よろしいですか？</source>
        <translation>The chip&apos;s contents will be erased. Go ahead?</translation>
    </message>
    <message numerus="yes">
        <source>Mem. Size: %n byte</source>
        <translation>
            <numerusform>Mem. Size: %n byte</numerusform>
            <numerusform>Mem. Size: %n bytes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Page Size: %n byte</source>
        <translation>
            <numerusform>Page Size: %n byte</numerusform>
            <numerusform>Page Size: %n bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>バッファのデータ</source>
        <translation>Buffer data</translation>
    </message>
    <message>
        <source>選択したバイト (16進)</source>
        <translation>Selected byte (hexadecimal)</translation>
    </message>
    <message>
        <source>選択したバイト (10進)</source>
        <translation>Selected byte (decimal)</translation>
    </message>
    <message>
        <source>選択したバイト (文字)</source>
        <translation>Selected byte (character)</translation>
    </message>
    <message>
        <source>ビット %1</source>
        <translation>Bit %1</translation>
    </message>
    <message>
        <source>Byte Read(&amp;Y)</source>
        <translation>B&amp;yte Read</translation>
    </message>
    <message>
        <source>Byte Write(&amp;T)</source>
        <translation>Byte Wri&amp;te</translation>
    </message>
    <message>
        <source>Block Read</source>
        <translation>Block Read</translation>
    </message>
    <message>
        <source>Byte Read</source>
        <translation>Byte Read</translation>
    </message>
    <message>
        <source>バッファのクリア</source>
        <translation>Clear buffer</translation>
    </message>
    <message>
        <source>ファイルを開く</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>検索(&amp;F)...</source>
        <translation>&amp;Find...</translation>
    </message>
    <message>
        <source>次を検索(&amp;N)</source>
        <translation>Find &amp;next</translation>
    </message>
    <message>
        <source>前を検索(&amp;V)</source>
        <translation>Find pre&amp;vious</translation>
    </message>
    <message>
        <source>範囲を埋める(&amp;L)...</source>
        <translation>Fi&amp;ll range...</translation>
    </message>
    <message>
        <source>比較(&amp;M)...</source>
        <translation>Co&amp;mpare...</translation>
    </message>
    <message>
        <source>次の相違(&amp;D)</source>
        <translation>Next &amp;difference</translation>
    </message>
    <message>
        <source>前の相違(&amp;I)</source>
        <translation>Prev&amp;ious difference</translation>
    </message>
    <message>
        <source>見つかりませんでした。</source>
        <translation>Not found.</translation>
    </message>
    <message>
        <source>%1 に見つかりました (%2 バイト)。</source>
        <translation>Found at %1 (%2 byte(s)).</translation>
    </message>
    <message>
        <source>末尾まで検索したので、先頭から続けました。</source>
        <translation> Reached the end; continued from the start.</translation>
    </message>
    <message>
        <source>先頭まで検索したので、末尾から続けました。</source>
        <translation> Reached the start; continued from the end.</translation>
    </message>
    <message>
        <source>範囲を埋める</source>
        <translation>Fill range</translation>
    </message>
    <message>
        <source>%1 〜 %2 の %3 バイトを埋めました。</source>
        <translation>Filled %3 byte(s) from %1 to %2.</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U): %1</source>
        <translation>&amp;Undo: %1</translation>
    </message>
    <message>
        <source>やり直し(&amp;R): %1</source>
        <translation>&amp;Redo: %1</translation>
    </message>
    <message>
        <source>元に戻しました: %1</source>
        <translation>Undone: %1</translation>
    </message>
    <message>
        <source>やり直しました: %1</source>
        <translation>Redone: %1</translation>
    </message>
    <message>
        <source>バイトの変更</source>
        <translation>Byte change</translation>
    </message>
</context>
<context>
    <name>zanto::frmSplash</name>
    <message>
        <source>シリアルＥＥＰＲＯＭプログラマー</source>
        <translation>Serial EEPROM Programmer</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ %1.%2.%3</source>
        <translation>Version %1.%2.%3</translation>
    </message>
    <message>
        <source>しばらくお待ちください。</source>
        <translation>Please wait.</translation>
    </message>
</context>
</TS>
