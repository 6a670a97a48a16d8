# The message writers and the ship-loss rules of the shared library.
krv_add_test(messages_tests
  text_test.cpp
  wu_test.cpp
  news_test.cpp
  ship_loss_test.cpp
)
